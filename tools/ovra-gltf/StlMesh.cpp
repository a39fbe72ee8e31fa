#include "StlMesh.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Names.h"
#include "OVRAGLTFUtilities.h"
#include "Weld.h"

namespace ovra::tool {
namespace {

using U = OVRAGLTFUtilities;

// Where one solid's data lies in the file's one buffer.
struct Part {
  size_t offset = 0;
  size_t length = 0;
};
struct Packed {
  Part positions, indices;  // indices empty when unwelded
  size_t vertices = 0, indexCount = 0;
  int indexType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
  std::vector<double> min, max;
};

// The exact bounds of `count` positions `stride` floats apart.
void Bound(Packed& packed, const float* xyz, size_t count, size_t stride) {
  packed.min.assign(3, std::numeric_limits<double>::infinity());
  packed.max.assign(3, -std::numeric_limits<double>::infinity());
  for (size_t i = 0; i < count; ++i) {
    for (size_t c = 0; c < 3; ++c) {
      packed.min[c] = std::min(packed.min[c], double(xyz[i * stride + c]));
      packed.max[c] = std::max(packed.max[c], double(xyz[i * stride + c]));
    }
  }
}

template <typename T>
Part Append(std::vector<unsigned char>& bytes, const T* values, size_t count) {
  bytes.resize((bytes.size() + 3) / 4 * 4);  // every view starts 4-byte aligned
  const Part part = {bytes.size(), count * sizeof(T)};
  const auto* begin = reinterpret_cast<const unsigned char*>(values);
  bytes.insert(bytes.end(), begin, begin + part.length);
  return part;
}

const float* FloatsOf(const stl::Mesh& stl, const stl::Solid& solid) {
  return reinterpret_cast<const float*>(stl.vertices.data() + solid.firstTriangle * stl::kTriangleBytes);
}

// Welds a solid and appends its positions and indices, 16-bit where every
// index fits below the value glTF reserves (65535).
Packed PackWelded(std::vector<unsigned char>& bytes, const stl::Mesh& stl, const stl::Solid& solid,
                  StlMeshStats& stats) {
  const WeldedMesh mesh = Weld(FloatsOf(stl, solid), solid.triangles);
  Packed packed;
  packed.vertices = mesh.positions.size() / 3;
  packed.indexCount = mesh.indices.size();
  Bound(packed, mesh.positions.data(), packed.vertices, 3);
  packed.positions = Append(bytes, mesh.positions.data(), mesh.positions.size());
  if (packed.vertices <= std::numeric_limits<uint16_t>::max()) {
    const std::vector<uint16_t> shorts(mesh.indices.begin(), mesh.indices.end());
    packed.indices = Append(bytes, shorts.data(), shorts.size());
    packed.indexType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
  } else {
    packed.indices = Append(bytes, mesh.indices.data(), mesh.indices.size());
  }
  stats.positions += packed.vertices;
  stats.turned += mesh.turned;
  return packed;
}

Packed PackUnwelded(const stl::Mesh& stl, const stl::Solid& solid, StlMeshStats& stats) {
  Packed packed;
  packed.vertices = solid.triangles * 3;
  packed.positions = {solid.firstTriangle * stl::kTriangleBytes, solid.triangles * stl::kTriangleBytes};
  Bound(packed, FloatsOf(stl, solid), packed.vertices, stl::kFloatsPerVertex);
  stats.positions += packed.vertices;
  return packed;
}

int View(std::shared_ptr<importData>& data, int buffer, const Part& part, int target, size_t stride = 0) {
  ovraglTF::BufferView view;
  view.buffer = buffer;
  view.byteOffset = part.offset;
  view.byteLength = part.length;
  view.byteStride = stride;
  view.target = target;
  return U::Add(data, view);
}

int Accessor(std::shared_ptr<importData>& data, int view, size_t offset, size_t count, int type,
             int componentType = TINYGLTF_COMPONENT_TYPE_FLOAT, std::vector<double> min = {},
             std::vector<double> max = {}) {
  ovraglTF::Accessor accessor;
  accessor.bufferView = view;
  accessor.byteOffset = offset;
  accessor.componentType = componentType;
  accessor.type = type;
  accessor.count = count;
  accessor.minValues = std::move(min);
  accessor.maxValues = std::move(max);
  return U::Add(data, accessor);
}

// The primitive of an unwelded solid: its run of the one interleaved view.
tinygltf::Primitive Unwelded(std::shared_ptr<importData>& data, int view, Packed& packed) {
  tinygltf::Primitive primitive;
  primitive.attributes["POSITION"] = Accessor(data, view, packed.positions.offset, packed.vertices, TINYGLTF_TYPE_VEC3,
                                              TINYGLTF_COMPONENT_TYPE_FLOAT, packed.min, packed.max);
  primitive.attributes["NORMAL"] =
      Accessor(data, view, packed.positions.offset + 3 * sizeof(float), packed.vertices, TINYGLTF_TYPE_VEC3);
  return primitive;
}

tinygltf::Primitive Welded(std::shared_ptr<importData>& data, int buffer, Packed& packed) {
  tinygltf::Primitive primitive;
  const int positions = View(data, buffer, packed.positions, TINYGLTF_TARGET_ARRAY_BUFFER);
  primitive.attributes["POSITION"] = Accessor(data, positions, 0, packed.vertices, TINYGLTF_TYPE_VEC3,
                                              TINYGLTF_COMPONENT_TYPE_FLOAT, packed.min, packed.max);
  const int indices = View(data, buffer, packed.indices, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  primitive.indices = Accessor(data, indices, 0, packed.indexCount, TINYGLTF_TYPE_SCALAR, packed.indexType);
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

}  // namespace

int AddStlMesh(std::shared_ptr<importData>& data, stl::Mesh& stl, const std::string& name, bool normals,
               StlMeshStats& stats) {
  const int root = AddNode(data, name, -1);
  const int material = NeutralMaterial(data, root);
  std::vector<Packed> packed;
  int buffer = -1, interleaved = -1;
  if (stl.triangles > 0) {  // glTF has no empty buffers
    std::vector<unsigned char> bytes;
    for (const stl::Solid& solid : stl.solids) {
      packed.push_back(normals ? PackUnwelded(stl, solid, stats) : PackWelded(bytes, stl, solid, stats));
    }
    ovraglTF::Buffer all;
    all.data = normals ? std::move(stl.vertices) : std::move(bytes);
    std::vector<unsigned char>().swap(stl.vertices);
    const size_t length = all.data.size();
    buffer = U::Add(data, all);
    if (normals) interleaved = View(data, buffer, {0, length}, TINYGLTF_TARGET_ARRAY_BUFFER, stl::kVertexBytes);
  }
  for (size_t i = 0; i < stl.solids.size(); ++i) {
    const bool own = stl.solids.size() == 1;
    const int node = own ? root : AddNode(data, ValidName(stl.solids[i].name, name + "-" + std::to_string(i + 1)), root);
    if (stl.solids[i].triangles == 0) continue;
    tinygltf::Primitive primitive = normals ? Unwelded(data, interleaved, packed[i]) : Welded(data, buffer, packed[i]);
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
