#include "StlMesh.h"

#include <algorithm>

#include "BufferArrays.h"
#include "NodeNames.h"
#include "OVRAGLTFUtilities.h"
#include "Weld.h"

namespace ovra::tool {
namespace {

using U = OVRAGLTFUtilities;

constexpr int kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT;
constexpr size_t kPositionBytes = 3 * sizeof(float);

// The triangles of one node: a solid, or a run of solids merged.
struct Part {
  std::string name;
  uint64_t firstTriangle = 0;
  uint64_t triangles = 0;
};

// Where one part's data lies in the file's one buffer: its positions in the
// view that holds every part's, its indices in the one that follows.
struct Packed {
  size_t positionOffset = 0, vertices = 0;
  size_t indexOffset = 0, indexCount = 0;  // relative to the index view; no indices when unwelded
  int indexType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
  std::vector<double> min, max;
};

// One node per solid, or past kMaxSolidNodes one per kSolidsPerStlNode in file order.
std::vector<Part> Parts(const stl::Mesh& stl, const std::string& name) {
  const std::vector<stl::Solid>& solids = stl.solids;
  std::vector<Part> parts;
  if (solids.size() <= kMaxSolidNodes) {
    for (size_t i = 0; i < solids.size(); ++i) {
      const std::string own = solids.size() == 1 ? name : ValidName(solids[i].name, name + "-" + std::to_string(i + 1));
      parts.push_back({own, solids[i].firstTriangle, solids[i].triangles});
    }
    return parts;
  }
  for (size_t first = 0; first < solids.size(); first += kSolidsPerStlNode) {
    const size_t last = std::min(solids.size(), first + kSolidsPerStlNode) - 1;
    const uint64_t end = solids[last].firstTriangle + solids[last].triangles;
    parts.push_back({name + "-" + std::to_string(first + 1) + "-" + std::to_string(last + 1),
                     solids[first].firstTriangle, end - solids[first].firstTriangle});
  }
  return parts;
}

const float* FloatsOf(const stl::Mesh& stl, const Part& part) {
  return reinterpret_cast<const float*>(stl.vertices.data() + part.firstTriangle * stl::kTriangleBytes);
}

// Welds every part: positions go into `bytes` at once, indices (16-bit where
// every index of the part fits, FitsShortIndices) are kept to follow them.
// Returns where the index view begins.
size_t PackWelded(std::vector<unsigned char>& bytes, const stl::Mesh& stl, const std::vector<Part>& parts,
                  std::vector<Packed>& packed, StlMeshStats& stats) {
  std::vector<unsigned char> indices;
  for (const Part& part : parts) {
    Packed& out = packed.emplace_back();
    if (part.triangles == 0) continue;
    const WeldedMesh mesh = Weld(FloatsOf(stl, part), part.triangles);
    out.vertices = mesh.positions.size() / 3;
    out.indexCount = mesh.indices.size();
    PositionBounds(mesh.positions.data(), out.vertices, 3, out.min, out.max);
    out.positionOffset = AppendAligned(bytes, mesh.positions.data(), mesh.positions.size()).offset;
    if (FitsShortIndices(out.vertices)) {
      const std::vector<uint16_t> shorts(mesh.indices.begin(), mesh.indices.end());
      out.indexOffset = AppendAligned(indices, shorts.data(), shorts.size()).offset;
      out.indexType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    } else {
      out.indexOffset = AppendAligned(indices, mesh.indices.data(), mesh.indices.size()).offset;
    }
    stats.positions += out.vertices;
    stats.turned += mesh.turned;
  }
  bytes.resize((bytes.size() + 3) / 4 * 4);
  const size_t start = bytes.size();
  bytes.insert(bytes.end(), indices.begin(), indices.end());
  return start;
}

void PackUnwelded(const stl::Mesh& stl, const std::vector<Part>& parts, std::vector<Packed>& packed,
                  StlMeshStats& stats) {
  for (const Part& part : parts) {
    Packed& out = packed.emplace_back();
    out.vertices = part.triangles * 3;
    out.positionOffset = part.firstTriangle * stl::kTriangleBytes;
    PositionBounds(FloatsOf(stl, part), out.vertices, stl::kFloatsPerVertex, out.min, out.max);
    stats.positions += out.vertices;
  }
}

// The views every primitive shares: positions (interleaved with the facet
// normals when unwelded) and, when welded, indices. Strided, since many
// accessors may use one view.
struct Views {
  int positions = -1, indices = -1;
};

tinygltf::Primitive Unwelded(std::shared_ptr<importData>& data, const Views& views, Packed& packed) {
  tinygltf::Primitive primitive;
  const size_t offset = packed.positionOffset;
  primitive.attributes["POSITION"] = AddAccessor(data, views.positions, offset, kFloat, TINYGLTF_TYPE_VEC3,
                                                 packed.vertices, std::move(packed.min), std::move(packed.max));
  primitive.attributes["NORMAL"] =
      AddAccessor(data, views.positions, offset + 3 * sizeof(float), kFloat, TINYGLTF_TYPE_VEC3, packed.vertices);
  return primitive;
}

tinygltf::Primitive Welded(std::shared_ptr<importData>& data, const Views& views, Packed& packed) {
  tinygltf::Primitive primitive;
  primitive.attributes["POSITION"] = AddAccessor(data, views.positions, packed.positionOffset, kFloat,
                                                 TINYGLTF_TYPE_VEC3, packed.vertices, std::move(packed.min),
                                                 std::move(packed.max));
  primitive.indices =
      AddAccessor(data, views.indices, packed.indexOffset, packed.indexType, TINYGLTF_TYPE_SCALAR, packed.indexCount);
  return primitive;
}

int NeutralMaterial(std::shared_ptr<importData>& data, int root) {
  ovraglTF::Material material;  // STL has no colours: a neutral matte grey
  material.name = "stl-default";
  material.pbrMetallicRoughness.baseColorFactor = {0.8, 0.8, 0.8, 1.0};
  material.pbrMetallicRoughness.metallicFactor = 0.0;
  material.pbrMetallicRoughness.roughnessFactor = 0.6;
  return U::Add(data, material, root);
}

int AddNode(std::shared_ptr<importData>& data, const std::string& name, int parent) {
  ovraglTF::Node node;
  node.name = name;
  return U::Add(data, node, parent);
}

// Moves the packed bytes into the model's one buffer and describes them.
Views AddBuffer(std::shared_ptr<importData>& data, std::vector<unsigned char>& bytes, size_t indexStart,
                bool normals) {
  ovraglTF::Buffer all;
  all.data = std::move(bytes);
  const size_t length = all.data.size();
  const int buffer = U::Add(data, all);
  Views views;
  if (normals) {
    views.positions = AddView(data, buffer, {0, length}, TINYGLTF_TARGET_ARRAY_BUFFER, stl::kVertexBytes);
    return views;
  }
  views.positions = AddView(data, buffer, {0, indexStart}, TINYGLTF_TARGET_ARRAY_BUFFER, kPositionBytes);
  views.indices = AddView(data, buffer, {indexStart, length - indexStart}, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  return views;
}

}  // namespace

int AddStlMesh(std::shared_ptr<importData>& data, stl::Mesh& stl, const std::string& name, bool normals,
               StlMeshStats& stats) {
  const int root = AddNode(data, name, -1);
  const int material = NeutralMaterial(data, root);
  const std::vector<Part> parts = Parts(stl, name);
  stats.merged = parts.size() < stl.solids.size();
  stats.nodes = parts.size() == 1 ? 0 : parts.size();
  std::vector<Packed> packed;
  packed.reserve(parts.size());
  Views views;
  if (stl.triangles > 0) {  // glTF has no empty buffers
    std::vector<unsigned char> bytes;
    size_t indexStart = 0;
    if (normals) PackUnwelded(stl, parts, packed, stats);
    else indexStart = PackWelded(bytes, stl, parts, packed, stats);
    if (normals) bytes = std::move(stl.vertices);
    std::vector<unsigned char>().swap(stl.vertices);
    views = AddBuffer(data, bytes, indexStart, normals);
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const int node = parts.size() == 1 ? root : AddNode(data, parts[i].name, root);
    if (parts[i].triangles == 0) continue;
    tinygltf::Primitive primitive = normals ? Unwelded(data, views, packed[i]) : Welded(data, views, packed[i]);
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.material = material;
    ovraglTF::Mesh mesh;
    mesh.name = data->model->nodes[static_cast<size_t>(node)].name;
    mesh.primitives.push_back(std::move(primitive));
    U::Add(data, mesh, node);
  }
  return root;
}

}  // namespace ovra::tool
