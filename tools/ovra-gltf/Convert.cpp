#include "Convert.h"

#include "OVRAGLTFUtilities.h"

namespace ovra::tool {
namespace {

using U = OVRAGLTFUtilities;

int Attribute(std::shared_ptr<importData>& data, int view, size_t offset, uint64_t count,
              std::vector<double> min = {}, std::vector<double> max = {}) {
  ovraglTF::Accessor accessor;
  accessor.bufferView = view;
  accessor.byteOffset = offset;
  accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  accessor.type = TINYGLTF_TYPE_VEC3;
  accessor.count = count;
  accessor.minValues = std::move(min);
  accessor.maxValues = std::move(max);
  return U::Add(data, accessor);
}

}  // namespace

int AddStlMesh(std::shared_ptr<importData>& data, ovra::stl::Mesh& stl, const std::string& name) {
  data->model->scenes.emplace_back();
  data->model->defaultScene = 0;
  data->model->asset.generator = "ovra-gltf convert";
  ovraglTF::Node node;
  node.name = name;
  const int root = U::Add(data, node, -1);
  if (stl.triangles == 0) return root;

  ovraglTF::Buffer buffer;
  buffer.data = std::move(stl.vertices);
  ovraglTF::BufferView view;
  view.byteLength = buffer.data.size();
  view.buffer = U::Add(data, buffer);
  view.byteStride = ovra::stl::kVertexBytes;
  view.target = TINYGLTF_TARGET_ARRAY_BUFFER;
  const int vertices = U::Add(data, view);

  tinygltf::Primitive primitive;
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  primitive.attributes["POSITION"] = Attribute(data, vertices, 0, stl.triangles * 3,
                                               {stl.min[0], stl.min[1], stl.min[2]},
                                               {stl.max[0], stl.max[1], stl.max[2]});
  primitive.attributes["NORMAL"] = Attribute(data, vertices, 3 * sizeof(float), stl.triangles * 3);
  ovraglTF::Material material;  // STL has no colours: a neutral matte grey
  material.name = "stl-default";
  material.pbrMetallicRoughness.baseColorFactor = {0.8, 0.8, 0.8, 1.0};
  material.pbrMetallicRoughness.metallicFactor = 0.0;
  material.pbrMetallicRoughness.roughnessFactor = 0.6;
  primitive.material = U::Add(data, material, root);
  ovraglTF::Mesh mesh;
  mesh.name = name;
  mesh.primitives.push_back(std::move(primitive));
  U::Add(data, mesh, root);
  return root;
}

}  // namespace ovra::tool
