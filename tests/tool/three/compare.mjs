// Loads web forms of converted files with three.js's GLTFLoader under Node,
// Draco through NodeDracoLoader, beside the plain conversion of the same
// input, and checks that they show the same shape: the same triangles and
// edges (triangles of two equal corners not counted), and every decoded
// vertex within one quantization step of a vertex of the plain file (and
// back), in world space.
// Argument: a manifest of "file plain bits edges" lines (files relative to
// the manifest's folder; bits the position quantization; edges the expected
// count, or - for any). Prints each file's largest error.
import fs from 'node:fs';
import path from 'node:path';
import { Vector3 } from 'three';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { NodeDracoLoader } from './NodeDracoLoader.mjs';

globalThis.self = globalThis;
globalThis.ProgressEvent ??= class ProgressEvent extends Event {};
globalThis.createImageBitmap = async () => ({ width: 1, height: 1, close() {} });

const draco = await NodeDracoLoader.create();

async function load(file) {
  const bytes = fs.readFileSync(file);
  const data = file.endsWith('.gltf') ? bytes.toString('utf8') : bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length);
  const loader = new GLTFLoader().setDRACOLoader(draco);
  const gltf = await loader.parseAsync(data, '');
  gltf.scene.updateMatrixWorld(true);
  return { scene: gltf.scene, draco: (gltf.parser.json.extensionsUsed || []).includes('KHR_draco_mesh_compression') };
}

function worldPoints(object) {
  const position = object.geometry.attributes.position;
  const points = [];
  const v = new Vector3();
  for (let i = 0; i < position.count; i += 1) points.push(v.fromBufferAttribute(position, i).applyMatrix4(object.matrixWorld).toArray());
  return points;
}

// Triangles with three distinct corners, told apart by index, or by position
// in a plain file beside a Draco one: Draco drops the triangles with two
// corners at one position before it quantizes, which show nothing.
function properTriangles(geometry, byValue) {
  const { position } = geometry.attributes;
  const count = geometry.index ? geometry.index.count : position.count;
  const vertex = (i) => (geometry.index ? geometry.index.getX(i) : i);
  const corner = (i) => {
    const v = vertex(i);
    if (!byValue) return v;
    return [position.getX(v), position.getY(v), position.getZ(v)].join(' ');
  };
  let proper = 0;
  for (let i = 0; i < count; i += 3) {
    const [a, b, c] = [corner(i), corner(i + 1), corner(i + 2)];
    if (a !== b && b !== c && a !== c) proper += 1;
  }
  return proper;
}

// Each triangle primitive's world-space vertices, in the order the scene
// shows them, with the vertices of its whole mesh (a group of primitives,
// quantized in one volume) beside them.
function shapes(scene, byValue) {
  const meshes = [];
  let triangles = 0;
  let edges = 0;
  const whole = new Map();
  scene.traverse((object) => {
    const geometry = object.geometry;
    if (object.isLineSegments) edges += geometry.attributes.position.count - geometry.index.count / 2;
    if (!object.isMesh) return;
    const points = worldPoints(object);
    triangles += properTriangles(geometry, byValue);
    const owner = object.parent && object.parent.isGroup ? object.parent : object;
    if (!whole.has(owner)) whole.set(owner, []);
    for (const point of points) whole.get(owner).push(point);
    meshes.push({ points, mesh: whole.get(owner) });
  });
  return { meshes, triangles, edges };
}

function side(points) {
  let largest = 0;
  for (let c = 0; c < 3; c += 1) {
    let [low, high] = [Infinity, -Infinity];
    for (const p of points) [low, high] = [Math.min(low, p[c]), Math.max(high, p[c])];
    largest = Math.max(largest, high - low);
  }
  return largest;
}

// The largest distance from a point of `from` to its nearest in `to`,
// searched in a grid of cells `cell` wide; points farther than a cell count
// as infinitely far.
function farthest(from, to, cell) {
  const grid = new Map();
  const key = (x, y, z) => `${x},${y},${z}`;
  for (const p of to) {
    const k = key(...p.map((c) => Math.floor(c / cell)));
    if (!grid.has(k)) grid.set(k, []);
    grid.get(k).push(p);
  }
  let worst = 0;
  for (const p of from) {
    const [x, y, z] = p.map((c) => Math.floor(c / cell));
    let best = Infinity;
    for (let dx = -1; dx <= 1; dx += 1)
      for (let dy = -1; dy <= 1; dy += 1)
        for (let dz = -1; dz <= 1; dz += 1)
          for (const q of grid.get(key(x + dx, y + dy, z + dz)) || []) best = Math.min(best, Math.hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
    worst = Math.max(worst, best > cell ? Infinity : best);
  }
  return worst;
}

async function check(dir, line) {
  const [file, plain, bits, edges] = line.split(' ');
  const compressed = await load(path.join(dir, file));
  const web = shapes(compressed.scene, false);
  const reference = shapes((await load(path.join(dir, plain))).scene, compressed.draco);
  const problems = [];
  if (web.triangles !== reference.triangles) problems.push(`${web.triangles} triangles, the plain file ${reference.triangles}`);
  if (web.edges !== reference.edges) problems.push(`${web.edges} edges, the plain file ${reference.edges}`);
  if (edges !== '-' && web.edges !== Number(edges)) problems.push(`${web.edges} edges, expected ${edges}`);
  if (web.meshes.length !== reference.meshes.length) problems.push(`${web.meshes.length} meshes, the plain file ${reference.meshes.length}`);
  let error = 0;
  let allowed = Infinity;
  for (let m = 0; m < Math.min(web.meshes.length, reference.meshes.length); m += 1) {
    // Half a step on each axis of the mesh's volume, with room for float
    // rounding of the transforms.
    const extent = side(reference.meshes[m].mesh);
    const tolerance = extent / (2 ** Number(bits) - 1) * Math.sqrt(3) / 2 + extent * 1e-6;
    const [ours, theirs] = [web.meshes[m].points, reference.meshes[m].points];
    const found = Math.max(farthest(ours, theirs, 2 * tolerance), farthest(theirs, ours, 2 * tolerance));
    if (found > tolerance) problems.push(`mesh ${m}: a vertex ${found} from the plain file's, more than ${tolerance}`);
    error = Math.max(error, found);
    allowed = Math.min(allowed, tolerance);
  }
  console.log(`${file}: ${web.triangles} triangles, ${web.edges} edges, largest error ${error.toExponential(3)} m` +
    (problems.length ? ` (${problems.join('; ')})` : ''));
  return problems.length === 0;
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
