// Valid models built as a converter builds them, shared by the save tests and
// the program that writes the files the validator checks.
#pragma once
#include <cstring>
#include <memory>
#include <vector>

#include "OVRAGLTFImportData.h"
#include "OVRAGLTFUtilities.h"

namespace ovrasamples {

// The model is allocated here because Assembly dereferences data->model straight away. No scene is
// added, so a caller that needs one appends it.
inline std::shared_ptr<importData> EmptyImportData() {
  auto data = std::make_shared<importData>();
  data->model = std::make_shared<ovraglTF::Model>();
  return data;
}

// One triangle: three positions (36 bytes), then three texture coordinates (24 bytes).
inline std::vector<unsigned char> TriangleBytes() {
  // Nine position floats come first, then six texture coordinate floats: 15 x 4 = 60 bytes. The
  // offsets and lengths in AddGeometry depend on this order, so change both together.
  const float values[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1};
  std::vector<unsigned char> bytes(sizeof values);
  std::memcpy(bytes.data(), values, sizeof values);
  return bytes;
}

// 2 x 2 RGBA, 8 bits per channel.
inline ovraglTF::Image WoodImage() {
  ovraglTF::Image image;
  image.name = "wood";
  image.mimeType = "image/png";
  image.width = image.height = 2;
  image.component = 4;
  image.bits = 8;
  image.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  // Raw pixels, four values each: 2 x 2 x 4 = 16 bytes. The length must follow width, height,
  // component and bits.
  image.image = {200, 120, 40, 255, 180, 100, 30, 255, 160, 90, 20, 255, 140, 80, 10, 255};
  return image;
}

// The references to buffer 0 and views 0 and 1 are fixed numbers, so this expects a model that
// holds no buffers or views yet.
inline void AddGeometry(std::shared_ptr<importData>& data) {
  ovraglTF::Buffer buffer;
  buffer.name = "geometry";
  buffer.data = TriangleBytes();
  OVRAGLTFUtilities::Add(data, buffer);
  for (size_t offset : {size_t(0), size_t(36)}) {
    ovraglTF::BufferView view;
    view.buffer = 0;
    view.byteOffset = offset;
    // Offset 0 takes 3 x 12 = 36 bytes and offset 36 takes 3 x 8 = 24, which ends exactly at byte
    // 60 of the buffer.
    view.byteLength = offset ? 24 : 36;
    view.target = TINYGLTF_TARGET_ARRAY_BUFFER;
    OVRAGLTFUtilities::Add(data, view);
  }
  ovraglTF::Accessor positions;
  positions.bufferView = 0;
  positions.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  positions.count = 3;
  positions.type = TINYGLTF_TYPE_VEC3;
  // glTF requires bounds on a POSITION accessor. They are taken per component over the three
  // corners, so the maximum (1, 1, 0) is not itself a vertex.
  positions.minValues = {0, 0, 0};
  positions.maxValues = {1, 1, 0};
  OVRAGLTFUtilities::Add(data, positions);
  ovraglTF::Accessor uvs;
  uvs.bufferView = 1;
  uvs.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  uvs.count = 3;
  uvs.type = TINYGLTF_TYPE_VEC2;
  OVRAGLTFUtilities::Add(data, uvs);
}

// Source and sampler are fixed at 0, so the image and sampler added here must be the model's
// first.
inline void AddWoodTexture(std::shared_ptr<importData>& data) {
  ovraglTF::Image image = WoodImage();
  OVRAGLTFUtilities::Add(data, image);
  ovraglTF::Sampler sampler;
  sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
  sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
  OVRAGLTFUtilities::Add(data, sampler);
  ovraglTF::Texture texture;
  texture.source = 0;
  texture.sampler = 0;
  OVRAGLTFUtilities::Add(data, texture);
}

inline void Translate(std::shared_ptr<importData>& data, int node, float x) {
  // glTF matrices are column-major, so the translation sits in elements 12 to 14 and x goes at
  // index 12.
  const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
  OVRAGLTFUtilities::Add(data, matrix, node);
}

// A node under `parent` with a material and a one-primitive mesh that uses it.
inline int AddPart(std::shared_ptr<importData>& data, int parent, const char* name,
                   ovraglTF::Material material) {
  ovraglTF::Node node;
  node.name = name;
  // The node goes in first because its index is passed on when the material and the mesh are
  // added.
  const int index = OVRAGLTFUtilities::Add(data, node, parent);
  const int materialIndex = OVRAGLTFUtilities::Add(data, material, index);
  ovraglTF::Mesh mesh;
  mesh.name = name;
  tinygltf::Primitive primitive;
  // Every part draws from accessors 0 and 1, so AddGeometry has to have filled those slots with
  // positions and texture coordinates.
  primitive.attributes = {{"POSITION", 0}, {"TEXCOORD_0", 1}};
  primitive.material = materialIndex;
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  mesh.primitives.push_back(primitive);
  OVRAGLTFUtilities::Add(data, mesh, index);
  return index;
}

// An assembly with every kind of record: one buffer with two views and
// accessors, an encoded image with sampler and texture, an opaque and a
// blended material, a part with extras and a clone of it, two cameras.
inline std::shared_ptr<importData> Assembly() {
  auto data = EmptyImportData();
  ovraglTF::Model& model = *data->model;
  model.asset.version = "2.0";
  model.asset.generator = "OVRAGLTFBase tests";
  model.scenes.emplace_back();
  model.scenes[0].name = "assembly";
  model.defaultScene = 0;
  AddGeometry(data);
  AddWoodTexture(data);

  ovraglTF::Node root;
  root.name = "assembly";
  // A parent of -1 stands for no parent, since 0 is already a valid node index.
  const int rootIndex = OVRAGLTFUtilities::Add(data, root, -1);
  ovraglTF::Material wood;
  wood.name = "wood";
  wood.pbrMetallicRoughness.baseColorTexture.index = 0;
  const int part = AddPart(data, rootIndex, "part", wood);
  Translate(data, part, 1);
  OVRAGLTFUtilities::AddExtras(data, part, "12", "id");
  ovraglTF::Node copy;
  // The clone is taken once the part has its mesh, matrix and extras. Clone's result is the node
  // index that Translate then works on.
  Translate(data, OVRAGLTFUtilities::Clone(data, copy, part, rootIndex), 3);
  ovraglTF::Material glass;
  glass.name = "glass";
  // The fourth factor is alpha, here 0.5, whereas wood keeps the default factor.
  glass.pbrMetallicRoughness.baseColorFactor = {0.2, 0.3, 0.9, 0.5};
  AddPart(data, rootIndex, "glass", glass);

  ovraglTF::Node top;
  top.name = "top";
  OVRAGLTFUtilities::NoMeshInsertCamera(data, OVRAGLTFUtilities::Add(data, top, rootIndex));
  ovraglTF::Node eye;
  eye.name = "eye";
  // glTF cameras look along negative Z, so from z = 5 this one faces the triangles lying at z = 0.
  eye.translation = {0, 0, 5};
  ovraglTF::Camera perspective;
  perspective.type = "perspective";
  perspective.perspective.aspectRatio = 1.5;
  // The angle is in radians; 0.8 is about 46 degrees.
  perspective.perspective.yfov = 0.8;
  perspective.perspective.znear = 0.01;
  perspective.perspective.zfar = 100;
  OVRAGLTFUtilities::Add(data, perspective, OVRAGLTFUtilities::Add(data, eye, rootIndex));
  return data;
}

}  // namespace ovrasamples
