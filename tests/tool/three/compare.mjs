// Loads web forms of converted files with three.js's GLTFLoader under Node,
// Draco through NodeDracoLoader, beside the plain conversion of the same
// input, and checks that they show the same shape: the same edges, the same
// triangles but those smaller than the quantization step (which it may
// collapse), and every decoded vertex within half a step of a vertex of the
// plain file (and back), in world space.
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

// The edges of a LINES index list: the chains of segments between vertices
// where other than two segments meet, and the closed loops.
export function chains(segments) {
  const incident = new Map();
  const count = segments.length / 2;
  for (let s = 0; s < count; s += 1) {
    for (const v of [segments[2 * s], segments[2 * s + 1]]) {
      if (!incident.has(v)) incident.set(v, []);
      incident.get(v).push(s);
    }
  }
  const used = new Uint8Array(count);
  const walk = (from, first) => {
    for (let [v, s] = [from, first]; !used[s];) {
      used[s] = 1;
      const w = segments[2 * s] === v ? segments[2 * s + 1] : segments[2 * s];
      const next = incident.get(w);
      if (next.length !== 2) return;
      [v, s] = [w, next[0] === s ? next[1] : next[0]];
    }
  };
  let found = 0;
  for (const [v, list] of incident) {
    if (list.length === 2) continue;
    for (const s of list) if (!used[s]) (found += 1), walk(v, s);
  }
  for (let s = 0; s < count; s += 1) if (!used[s]) (found += 1), walk(segments[2 * s], s);
  return found;
}

function worldPoints(object) {
  const position = object.geometry.attributes.position;
  const points = [];
  const v = new Vector3();
  for (let i = 0; i < position.count; i += 1) points.push(v.fromBufferAttribute(position, i).applyMatrix4(object.matrixWorld).toArray());
  return points;
}

// The triangles with three distinct corners, told apart by index, or by
// position in a plain file beside a Draco one (Draco drops the triangles
// with two corners at one position, which show nothing); and of those, the
// ones with a side shorter than `small` (world space), which quantization
// may collapse and a writer then drop.
function properTriangles(geometry, points, byValue, small) {
  const count = geometry.index ? geometry.index.count : points.length;
  const vertex = (i) => (geometry.index ? geometry.index.getX(i) : i);
  const corner = (v) => (byValue ? points[v].join(' ') : v);
  const apart = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
  let proper = 0;
  let tiny = 0;
  for (let i = 0; i < count; i += 3) {
    const [a, b, c] = [vertex(i), vertex(i + 1), vertex(i + 2)];
    if (corner(a) === corner(b) || corner(b) === corner(c) || corner(a) === corner(c)) continue;
    proper += 1;
    if (Math.min(apart(points[a], points[b]), apart(points[b], points[c]), apart(points[a], points[c])) < small) tiny += 1;
  }
  return { proper, tiny };
}

// Each triangle primitive's world-space vertices, in the order the scene
// shows them, with the vertices of its whole mesh (a group of primitives,
// quantized in one volume) beside them.
function shapes(scene) {
  const meshes = [];
  let edges = 0;
  const whole = new Map();
  scene.traverse((object) => {
    const geometry = object.geometry;
    if (object.isLineSegments) edges += chains(geometry.index.array);
    if (!object.isMesh) return;
    const points = worldPoints(object);
    const owner = object.parent && object.parent.isGroup ? object.parent : object;
    if (!whole.has(owner)) whole.set(owner, []);
    for (const point of points) whole.get(owner).push(point);
    meshes.push({ geometry, points, mesh: whole.get(owner) });
  });
  return { meshes, edges };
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
  const web = shapes(compressed.scene);
  const reference = shapes((await load(path.join(dir, plain))).scene);
  const problems = [];
  if (web.edges !== reference.edges) problems.push(`${web.edges} edges, the plain file ${reference.edges}`);
  if (edges !== '-' && web.edges !== Number(edges)) problems.push(`${web.edges} edges, expected ${edges}`);
  if (web.meshes.length !== reference.meshes.length) problems.push(`${web.meshes.length} meshes, the plain file ${reference.meshes.length}`);
  let error = 0;
  let triangles = 0;
  for (let m = 0; m < Math.min(web.meshes.length, reference.meshes.length); m += 1) {
    // Half a step on each axis of the mesh's volume, with room for float
    // rounding of the transforms.
    const extent = side(reference.meshes[m].mesh);
    const step = extent / (2 ** Number(bits) - 1);
    const tolerance = step * Math.sqrt(3) / 2 + extent * 1e-6;
    const [ours, theirs] = [web.meshes[m], reference.meshes[m]];
    const found = Math.max(farthest(ours.points, theirs.points, 2 * tolerance), farthest(theirs.points, ours.points, 2 * tolerance));
    if (found > tolerance) problems.push(`mesh ${m}: a vertex ${found} from the plain file's, more than ${tolerance}`);
    error = Math.max(error, found);
    // Every triangle is there but those smaller than a step, which may collapse.
    const shown = properTriangles(ours.geometry, ours.points, false, 0).proper;
    const plainTriangles = properTriangles(theirs.geometry, theirs.points, compressed.draco, step * Math.sqrt(3) + 2 * tolerance);
    if (shown > plainTriangles.proper || shown < plainTriangles.proper - plainTriangles.tiny)
      problems.push(`mesh ${m}: ${shown} triangles, the plain file ${plainTriangles.proper} (${plainTriangles.tiny} smaller than a step)`);
    triangles += shown;
  }
  console.log(`${file}: ${triangles} triangles, ${web.edges} edges, largest error ${error.toExponential(3)} m` +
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
