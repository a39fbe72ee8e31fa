/*
 * Writes source primitives into the target model, choosing for each between Draco, quantized
 * integers and a plain copy. Write tries these in that order and falls through when one refuses,
 * so the copy is the last resort. Three maps, of views, accessors and finished primitives,
 * remember what the target already holds, so shared data is stored once. The two flags record
 * which encodings were really used, and the caller must read them after the last primitive.
 */
#include "PrimitiveWriter.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "AccessorData.h"
#include "BufferArrays.h"
#include "DracoEncoding.h"
#include "MeshVolumes.h"
#include "OVRAGLTFUtilities.h"
#include "Quantization.h"
#include "Welding.h"

namespace ovra::web {
namespace {

using U = OVRAGLTFUtilities;

constexpr const char* kDraco = "KHR_draco_mesh_compression";

// Two primitives with equal keys share one stored geometry. Material is left out, since Write sets
// it afterwards; `framed` is in, since it changes the stored positions. The volume needs no place
// here, because meshes using one position accessor belong to one group and so to one volume. Mode
// 4 with indices 2 and positions 0, framed, gives "4 2 f POSITION=0".
std::string KeyOf(const tinygltf::Primitive& primitive, bool framed) {
  std::string key = std::to_string(primitive.mode) + " " + std::to_string(primitive.indices) + (framed ? " f" : "");
  for (const auto& [name, accessor] : primitive.attributes) key += " " + name + "=" + std::to_string(accessor);
  return key;
}

int AccessorOf(const tinygltf::Primitive& primitive, const char* name) {
  const auto found = primitive.attributes.find(name);
  return found == primitive.attributes.end() ? -1 : found->second;
}

// The primitive's corners as indices, checked against its vertices; a
// primitive without indices lists its corners in order.
bool ReadCorners(const ovraglTF::Model& model, const tinygltf::Primitive& primitive, size_t vertices,
                 std::vector<uint32_t>& out) {
  // Four vertices without indices give 0, 1, 2, 3, so the encoders below handle only the indexed
  // case.
  if (primitive.indices < 0) {
    out.resize(vertices);
    std::iota(out.begin(), out.end(), 0u);
    return true;
  }
  if (!ReadIndices(model, primitive.indices, out)) return false;
  return std::all_of(out.begin(), out.end(), [&](uint32_t i) { return i < vertices; });
}

// Positions come first because their count is the limit the indices are checked against.
bool ReadTriangles(const ovraglTF::Model& model, const tinygltf::Primitive& primitive, Triangles& out) {
  if (!ReadVec3(model, AccessorOf(primitive, "POSITION"), out.positions)) return false;
  const int normal = AccessorOf(primitive, "NORMAL");
  if (normal >= 0 && !ReadVec3(model, normal, out.normals)) return false;
  return ReadCorners(model, primitive, out.positions.size() / 3, out.indices);
}

// Each vertex's eight bytes of position, then its four of normal if any.
std::vector<unsigned char> Interleaved(const std::vector<uint16_t>& positions, const std::vector<int8_t>& normals) {
  const size_t count = positions.size() / 4;
  const size_t stride = normals.empty() ? 8 : 12;
  std::vector<unsigned char> vertices(count * stride);
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(&vertices[i * stride], &positions[4 * i], 8);
    if (!normals.empty()) std::memcpy(&vertices[i * stride + 8], &normals[4 * i], 4);
  }
  return vertices;
}

// The view is -1 because the values exist only inside the compressed bytes; the accessor just
// tells a reader what decoding will yield.
int DecodedAccessor(std::shared_ptr<importData>& data, int componentType, int type, size_t count,
                    std::vector<double> min = {}, std::vector<double> max = {}) {
  return tool::AddAccessor(data, -1, 0, componentType, type, count, std::move(min), std::move(max));
}

// The normalized flag makes a reader scale the integers back: an unsigned short of 65535 is read
// as 1.0, a signed byte of 127 likewise.
int NormalisedAccessor(std::shared_ptr<importData>& data, int view, size_t offset, int componentType, size_t count,
                       std::vector<double> min = {}, std::vector<double> max = {}) {
  return tool::AddAccessor(data, view, offset, componentType, TINYGLTF_TYPE_VEC3, count, std::move(min), std::move(max),
                           /*normalized=*/true);
}

}  // namespace

int PrimitiveWriter::CopyView(int view) {
  if (view < 0 || size_t(view) >= m_source.bufferViews.size()) return -1;
  const auto found = m_views.find(view);
  if (found != m_views.end()) return found->second;
  const ovraglTF::BufferView& record = m_source.bufferViews[view];
  if (record.buffer < 0 || size_t(record.buffer) >= m_source.buffers.size()) return -1;
  const std::vector<unsigned char>& bytes = m_source.buffers[record.buffer].data;
  // The offset is tested first so that the unsigned subtraction cannot wrap. With 100 bytes, an
  // offset of 60 and a length of 50, 50 exceeds the remaining 40 and the view is refused.
  if (record.byteOffset > bytes.size() || record.byteLength > bytes.size() - record.byteOffset) return -1;
  const int copy = m_buffer.View(bytes.data() + record.byteOffset, record.byteLength, record.target, record.byteStride);
  return m_views[view] = copy;
}

// Copies the accessor's record and points it at the copied views. A negative index gives -1, which
// lets callers pass an absent accessor straight through.
int PrimitiveWriter::CopyAccessor(int accessor) {
  if (accessor < 0 || size_t(accessor) >= m_source.accessors.size()) return -1;
  const auto found = m_accessors.find(accessor);
  if (found != m_accessors.end()) return found->second;
  ovraglTF::Accessor copy = m_source.accessors[accessor];
  copy.bufferView = CopyView(copy.bufferView);
  // Sparse data lies in two views of its own, whose numbers must also become the target's.
  if (copy.sparse.isSparse) {
    copy.sparse.indices.bufferView = CopyView(copy.sparse.indices.bufferView);
    copy.sparse.values.bufferView = CopyView(copy.sparse.values.bufferView);
  }
  return m_accessors[accessor] = U::Add(m_target, copy);
}

tinygltf::Primitive PrimitiveWriter::Write(const tinygltf::Primitive& primitive, const Volume& volume, bool framed) {
  const std::string key = KeyOf(primitive, framed);
  auto found = m_written.find(key);
  if (found == m_written.end()) {
    tinygltf::Primitive geometry;
    geometry.mode = primitive.mode;
    const bool rewritable = Rewritable(m_source, primitive);
    const bool draco = m_options.compression == Compression::Draco && rewritable &&
                       primitive.mode == TINYGLTF_MODE_TRIANGLES;
    // Draco and Quantized touch `geometry` only after their last possible failure, so a refusal
    // hands an untouched primitive to the next choice. Unframed primitives never reach Quantized,
    // because its positions make sense only under a node carrying the volume's transform.
    if (!(draco && Draco(primitive, volume, framed, geometry)) &&
        !(framed && rewritable && Quantized(primitive, volume, geometry)))
      Copied(primitive, geometry);
    found = m_written.emplace(key, std::move(geometry)).first;
  }
  // Taken as a copy, so that one caller's material and extras do not leak into the stored geometry
  // that others reuse.
  tinygltf::Primitive written = found->second;
  written.material = primitive.material;
  written.extras = primitive.extras;
  return written;
}

bool PrimitiveWriter::Draco(const tinygltf::Primitive& primitive, const Volume& volume, bool framed,
                            tinygltf::Primitive& out) {
  Triangles triangles;
  if (!ReadTriangles(m_source, primitive, triangles)) return false;
  if (framed) triangles.positions = volume.Local(triangles.positions);
  DracoMesh mesh;
  // Framed positions already lie in [0, 1], which is what a default Volume (origin 0, side 1)
  // covers; unframed ones keep the mesh's coordinates and use the volume itself as the grid.
  // Either way the grid is the group's, not the primitive's.
  if (!EncodeDraco(triangles, framed ? Volume() : volume, m_options.positionBits, m_options.normalBits, mesh))
    return false;
  constexpr int kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT;
  const int view = m_buffer.View(mesh.bytes.data(), mesh.bytes.size(), 0);
  tinygltf::Value::Object attributes;
  // Counts and bounds are those of the decoded mesh, since encoding may merge points and
  // quantization moves them.
  out.attributes["POSITION"] =
      DecodedAccessor(m_target, kFloat, TINYGLTF_TYPE_VEC3, mesh.points, std::move(mesh.min), std::move(mesh.max));
  // The extension maps each attribute name to its id within the Draco bytes, while
  // `out.attributes` maps the same name to an accessor.
  attributes["POSITION"] = tinygltf::Value(int(mesh.positionId));
  if (!triangles.normals.empty()) {
    out.attributes["NORMAL"] = DecodedAccessor(m_target, kFloat, TINYGLTF_TYPE_VEC3, mesh.points);
    attributes["NORMAL"] = tinygltf::Value(int(mesh.normalId));
  }
  // Chosen by the decoded point count, not by the source's index type.
  const int indexType =
      tool::FitsShortIndices(mesh.points) ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT : TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
  out.indices = DecodedAccessor(m_target, indexType, TINYGLTF_TYPE_SCALAR, size_t(mesh.faces) * 3);
  tinygltf::Value::Object extension;
  extension["bufferView"] = tinygltf::Value(view);
  extension["attributes"] = tinygltf::Value(std::move(attributes));
  out.extensions[kDraco] = tinygltf::Value(std::move(extension));
  usedDraco = true;
  return true;
}

// Stores positions as 16-bit integers in the volume's frame and normals as bytes. Each check that
// can refuse comes before the first write to the target, so a refusal leaves no stray records
// behind.
bool PrimitiveWriter::Quantized(const tinygltf::Primitive& primitive, const Volume& volume, tinygltf::Primitive& out) {
  std::vector<float> positions, normals;
  // A view holds at least one byte, so an empty primitive is copied as it is.
  if (!ReadVec3(m_source, AccessorOf(primitive, "POSITION"), positions) || positions.empty()) return false;
  const int normal = AccessorOf(primitive, "NORMAL");
  if (normal >= 0 && !ReadVec3(m_source, normal, normals)) return false;
  if (normal >= 0 && normals.size() != positions.size()) return false;
  std::vector<uint32_t> indices;
  if (!ReadCorners(m_source, primitive, positions.size() / 3, indices) || indices.empty()) return false;
  std::vector<double> min, max;
  // QuantizePositions expects values in [0, 1], hence the move into the volume's frame first.
  std::vector<uint16_t> stored = QuantizePositions(volume.Local(positions), min, max);
  std::vector<int8_t> bytes = normal >= 0 ? QuantizeNormals(normals) : std::vector<int8_t>();
  // Corners that quantization made equal are one vertex, as in the plain
  // file's welding; a primitive without indices gets them. Lines keep their
  // vertices: each edge has its own, which is how a reader counts them.
  if (primitive.mode == TINYGLTF_MODE_TRIANGLES) WeldEqualVertices(stored, bytes, indices);
  // Counted only now, because welding may have shortened the arrays.
  const size_t count = stored.size() / 4;
  // One view for both, a vertex in twelve bytes: fewer records in the JSON.
  const std::vector<unsigned char> vertices = Interleaved(stored, bytes);
  // Gives 12 with normals and 8 without: 100 vertices with normals are 1200 bytes. The guard
  // avoids a division by zero.
  const size_t stride = vertices.size() / (count ? count : 1);
  const int view = m_buffer.View(vertices.data(), vertices.size(), TINYGLTF_TARGET_ARRAY_BUFFER, stride);
  out.attributes["POSITION"] = NormalisedAccessor(m_target, view, 0, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, count,
                                                  std::move(min), std::move(max));
  // The normal follows the eight bytes of position within each vertex, hence the offset of 8 in
  // the same view.
  if (normal >= 0)
    out.attributes["NORMAL"] = NormalisedAccessor(m_target, view, 8, TINYGLTF_COMPONENT_TYPE_BYTE, count);
  out.indices = m_buffer.Indices(indices, count);
  usedQuantization = true;
  return true;
}

// Keeps the source's encoding. Accessors go through CopyAccessor, so data shared between
// primitives or morph targets stays shared, and a primitive without indices keeps -1.
void PrimitiveWriter::Copied(const tinygltf::Primitive& primitive, tinygltf::Primitive& out) {
  for (const auto& [name, accessor] : primitive.attributes) out.attributes[name] = CopyAccessor(accessor);
  out.indices = CopyAccessor(primitive.indices);
  for (const auto& target : primitive.targets) {
    std::map<std::string, int> copied;
    for (const auto& [name, accessor] : target) copied[name] = CopyAccessor(accessor);
    out.targets.push_back(std::move(copied));
  }
  out.extensions = primitive.extensions;
}

}  // namespace ovra::web
