// The glTF 2.0 record types of the module: the glTF library's own, except that
// Node and Mesh carry a material index and Model holds lists of those two.
#pragma once
#include <vector>

#include <tiny_gltf.h>

namespace ovraglTF {

using Accessor = tinygltf::Accessor;
using Buffer = tinygltf::Buffer;
using BufferView = tinygltf::BufferView;
using Camera = tinygltf::Camera;
using Image = tinygltf::Image;
using Material = tinygltf::Material;
using Sampler = tinygltf::Sampler;
using Texture = tinygltf::Texture;
using Scene = tinygltf::Scene;
using Value = tinygltf::Value;

struct Node : tinygltf::Node {
  // Index into Model::materials of the material that applies to the node, -1 for
  // none. Meshes attached to the node and children added under it take it over.
  // Never written to a file.
  int material = -1;
};

struct Mesh : tinygltf::Mesh {
  // Index into Model::materials of the mesh's material; -1 until known, in which
  // case it is taken from the node the mesh is added for. Never written to a file.
  int material = -1;
};

// The model that import data fills. `nodes` and `meshes` hide the base's lists
// of the same name, which stay empty. Saving serialises these records in place
// through their library parts, so nothing is moved or copied and `material`
// never reaches a file. Code that hands a Model to the glTF library's own
// functions directly must know that they see the base's empty lists, not these.
struct Model : tinygltf::Model {
  std::vector<Node> nodes;
  std::vector<Mesh> meshes;
};

}  // namespace ovraglTF
