// Loads written files with three.js's GLTFLoader under Node and checks the
// number of meshes and triangles each one shows, and where six more numbers
// follow, the scene's world bounds (min x y z, max x y z, in metres with Y up).
// Argument: the manifest of "file meshes triangles [bounds]" lines, files
// relative to the manifest's folder.
import fs from 'node:fs';
import path from 'node:path';
import { Box3 } from 'three';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';

// What the loader expects of a browser, and Node lacks.
globalThis.self = globalThis;
globalThis.ProgressEvent ??= class ProgressEvent extends Event {};
// Images are not decoded here: any bitmap will do.
globalThis.createImageBitmap = async () => ({ width: 1, height: 1, close() {} });

function counts(scene) {
  let meshes = 0;
  let triangles = 0;
  scene.traverse((object) => {
    if (!object.isMesh) return;
    meshes += 1;
    const geometry = object.geometry;
    triangles += (geometry.index ? geometry.index.count : geometry.attributes.position.count) / 3;
  });
  return { meshes, triangles };
}

async function check(dir, line) {
  const [file, meshes, triangles, ...bounds] = line.split(' ');
  const bytes = fs.readFileSync(path.join(dir, file));
  const data = file.endsWith('.gltf') ? bytes.toString('utf8') : bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length);
  const gltf = await new GLTFLoader().parseAsync(data, '');
  const found = counts(gltf.scene);
  let ok = found.meshes === Number(meshes) && found.triangles === Number(triangles);
  console.log(`${file}: ${found.meshes} meshes, ${found.triangles} triangles${ok ? '' : ` (expected ${meshes}, ${triangles})`}`);
  if (bounds.length === 6) {
    const box = new Box3().setFromObject(gltf.scene);
    const seen = [...box.min.toArray(), ...box.max.toArray()];
    const inPlace = seen.every((value, i) => Math.abs(value - Number(bounds[i])) < 1e-6);
    console.log(`  bounds ${seen.map((v) => v.toFixed(6)).join(' ')}${inPlace ? '' : ` (expected ${bounds.join(' ')})`}`);
    ok &&= inPlace;
  }
  return ok;
}

const manifest = process.argv[2];
const lines = fs.readFileSync(manifest, 'utf8').split('\n').filter(Boolean);
if (lines.length === 0) throw new Error('empty manifest');
let failed = 0;
for (const line of lines) if (!(await check(path.dirname(manifest), line))) failed += 1;
if (failed) {
  console.error(`${failed} of ${lines.length} files differ`);
  process.exit(1);
}
