// A Draco decoder for three.js's GLTFLoader under Node: the decoder that the
// three package ships, run on the calling thread, since three's own loader
// hands the work to web workers, which Node lacks.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import vm from 'node:vm';
import { BufferAttribute, BufferGeometry } from 'three';

const require = createRequire(import.meta.url);

// The script is CommonJS, which the package's "type" keeps from being
// required: it runs wrapped as Node wraps such a file, and hands back the
// factory it defines.
async function loadDecoder() {
  const file = require.resolve('three/examples/jsm/libs/draco/gltf/draco_decoder.js');
  const source = `(function (require, __filename, __dirname) {${fs.readFileSync(file, 'utf8')}\nreturn DracoDecoderModule;\n})`;
  const factory = vm.runInThisContext(source, { filename: file })(require, file, path.dirname(file));
  // The module is promise-like itself: wrapped, so that resolving does not wait on it.
  return new Promise((resolve) => factory({ onModuleLoaded: (draco) => resolve({ draco }) })).then((m) => m.draco);
}

function attributeArray(draco, decoder, mesh, attribute, type) {
  const values = mesh.num_points() * attribute.num_components();
  const bytes = values * type.BYTES_PER_ELEMENT;
  const dataType = { Float32Array: draco.DT_FLOAT32, Int8Array: draco.DT_INT8, Int16Array: draco.DT_INT16,
    Uint8Array: draco.DT_UINT8, Uint16Array: draco.DT_UINT16, Uint32Array: draco.DT_UINT32 }[type.name];
  const ptr = draco._malloc(bytes);
  try {
    decoder.GetAttributeDataArrayForAllPoints(mesh, attribute, dataType, bytes, ptr);
    return new type(draco.HEAPF32.buffer, ptr, values).slice();
  } finally {
    draco._free(ptr);
  }
}

function indexArray(draco, decoder, mesh) {
  const count = mesh.num_faces() * 3;
  const ptr = draco._malloc(count * 4);
  try {
    decoder.GetTrianglesUInt32Array(mesh, count * 4, ptr);
    return new Uint32Array(draco.HEAPF32.buffer, ptr, count).slice();
  } finally {
    draco._free(ptr);
  }
}

function decode(draco, buffer, attributeIDs, attributeTypes) {
  const array = new Int8Array(buffer);
  const decoder = new draco.Decoder();
  const mesh = new draco.Mesh();
  try {
    const status = decoder.DecodeArrayToMesh(array, array.byteLength, mesh);
    if (!status.ok() || mesh.ptr === 0) throw new Error(`Draco decoding failed: ${status.error_msg()}`);
    const geometry = new BufferGeometry();
    geometry.setIndex(new BufferAttribute(indexArray(draco, decoder, mesh), 1));
    for (const [name, id] of Object.entries(attributeIDs)) {
      const attribute = decoder.GetAttributeByUniqueId(mesh, id);
      if (!attribute.ptr) throw new Error(`no Draco attribute ${id} for ${name}`);
      const type = globalThis[attributeTypes[name]];
      geometry.setAttribute(name, new BufferAttribute(attributeArray(draco, decoder, mesh, attribute, type),
        attribute.num_components()));
    }
    return geometry;
  } finally {
    draco.destroy(mesh);
    draco.destroy(decoder);
  }
}

// What GLTFLoader calls on the loader that setDRACOLoader gave it.
export class NodeDracoLoader {
  static async create() {
    const loader = new NodeDracoLoader();
    loader.draco = await loadDecoder();
    return loader;
  }

  preload() {
    return this;
  }

  decodeDracoFile(buffer, callback, attributeIDs, attributeTypes, _colorSpace, onError = () => {}) {
    try {
      callback(decode(this.draco, buffer, attributeIDs, attributeTypes));
    } catch (error) {
      onError(error);
    }
    return Promise.resolve();
  }

  dispose() {}
}
