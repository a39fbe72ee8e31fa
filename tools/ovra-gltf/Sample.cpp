#include "Sample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "BufferArrays.h"
#include "OVRAGLTFUtilities.h"
#include "PngImage.h"
#include "Shapes.h"

namespace ovra::tool {
namespace {

using U = OVRAGLTFUtilities;

constexpr int kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT;
constexpr int kUnsignedShort = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
constexpr int kTextureSize = 128;

// Where one shape's arrays lie in the one buffer of the sample.
struct Packed {
  BufferRun positions, normals, uvs, indices;
  size_t vertexCount, indexCount;
  std::vector<double> min, max;
};

template <typename T>
BufferRun Append(std::vector<unsigned char>& bytes, const std::vector<T>& values) {
  return AppendAligned(bytes, values.data(), values.size());
}

// Texture coordinates go in only for a textured shape; unused ones are dead weight.
Packed Pack(std::vector<unsigned char>& bytes, const Shape& shape, bool textured = false) {
  Packed packed{Append(bytes, shape.positions), Append(bytes, shape.normals),
                textured ? Append(bytes, shape.uvs) : BufferRun{},
                Append(bytes, shape.indices), shape.positions.size() / 3, shape.indices.size(), {}, {}};
  PositionBounds(shape.positions.data(), packed.vertexCount, 3, packed.min, packed.max);
  return packed;
}

// A tightly packed array of its own view.
int Accessor(std::shared_ptr<importData>& data, int view, int componentType, size_t count, int type,
             std::vector<double> min = {}, std::vector<double> max = {}) {
  return AddAccessor(data, view, 0, componentType, type, count, std::move(min), std::move(max));
}

// Gives `node` the packed shape as its mesh, drawn with `material`.
void AddMesh(std::shared_ptr<importData>& data, int buffer, const Packed& shape, const std::string& name,
             int node, int material) {
  tinygltf::Primitive primitive;
  const int arrays = TINYGLTF_TARGET_ARRAY_BUFFER;
  primitive.attributes["POSITION"] = Accessor(data, AddView(data, buffer, shape.positions, arrays), kFloat,
                                              shape.vertexCount, TINYGLTF_TYPE_VEC3, shape.min, shape.max);
  primitive.attributes["NORMAL"] = Accessor(data, AddView(data, buffer, shape.normals, arrays), kFloat,
                                            shape.vertexCount, TINYGLTF_TYPE_VEC3);
  if (shape.uvs.length) {
    primitive.attributes["TEXCOORD_0"] = Accessor(data, AddView(data, buffer, shape.uvs, arrays), kFloat,
                                                  shape.vertexCount, TINYGLTF_TYPE_VEC2);
  }
  primitive.indices = Accessor(data, AddView(data, buffer, shape.indices, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                               kUnsignedShort, shape.indexCount, TINYGLTF_TYPE_SCALAR);
  primitive.material = material;
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  ovraglTF::Mesh mesh;
  mesh.name = name;
  mesh.primitives.push_back(std::move(primitive));
  U::Add(data, mesh, node);
}

// Face-milling marks: overlapping arcs of a cutter swept across the plate.
ovraglTF::Image MilledFinish() {
  ovraglTF::Image image;
  image.name = "base-plate-finish";
  image.mimeType = "image/png";  // the module encodes the pixels as PNG
  image.width = image.height = kTextureSize;
  image.component = 3;
  image.bits = 8;
  image.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image.image.resize(size_t(kTextureSize) * kTextureSize * 3);
  for (int y = 0; y < kTextureSize; ++y) {
    for (int x = 0; x < kTextureSize; ++x) {
      const double pass = std::fmod(x, 32.0) - 16.0;
      const double arc = std::sqrt(pass * pass + double(y) * y) * 0.9;
      const double shade = 150 + 28 * std::sin(arc) + 12 * std::sin(y * 0.35);
      unsigned char* pixel = &image.image[(size_t(y) * kTextureSize + x) * 3];
      pixel[0] = pixel[1] = static_cast<unsigned char>(shade);
      pixel[2] = static_cast<unsigned char>(std::min(255.0, shade + 10));
    }
  }
  return image;
}

// In a GLB the PNG travels in the binary chunk, where the validator expects
// it; a data URI there draws a warning. `png` is the image's place in the
// buffer, or empty for the module to embed the pixels as a data URI.
int TextureOf(std::shared_ptr<importData>& data, ovraglTF::Image image, int buffer, const BufferRun& png) {
  if (png.length) {
    image.bufferView = AddView(data, buffer, png, 0);
    image.image.clear();
  }
  ovraglTF::Sampler sampler;
  sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
  sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
  ovraglTF::Texture texture;
  texture.sampler = U::Add(data, sampler);
  texture.source = U::Add(data, image);
  return U::Add(data, texture);
}

// The node's material; alpha below 1 makes the module choose blending.
int Material(std::shared_ptr<importData>& data, int node, const std::string& name,
             std::vector<double> color, double metallic, double roughness, int texture = -1) {
  ovraglTF::Material material;
  material.name = name;
  material.pbrMetallicRoughness.baseColorFactor = std::move(color);
  material.pbrMetallicRoughness.metallicFactor = metallic;
  material.pbrMetallicRoughness.roughnessFactor = roughness;
  material.pbrMetallicRoughness.baseColorTexture.index = texture;
  return U::Add(data, material, node);
}

int Node(std::shared_ptr<importData>& data, const std::string& name, int parent,
         const std::string& partNumber = "") {
  ovraglTF::Node node;
  node.name = name;
  const int index = U::Add(data, node, parent);
  if (!partNumber.empty()) U::AddExtras(data, index, partNumber, "partNumber");
  return index;
}

// A rotation by `turn` radians about Y, then a move to (x, y, z); column-major.
void Place(std::shared_ptr<importData>& data, int node, float turn, float x, float y, float z) {
  const float c = std::cos(turn), s = std::sin(turn);
  const float matrix[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, x, y, z, 1};
  U::Add(data, matrix, node);
}

struct Shapes {
  Packed plate, cover, shaft, head, shank;
};

}  // namespace

int BuildSample(std::shared_ptr<importData>& data, bool glb) {
  data->model->scenes.emplace_back();
  data->model->defaultScene = 0;
  data->model->asset.generator = "ovra-gltf sample";

  // Sizes in metres; the plate's top face lies at y = 0.
  std::vector<unsigned char> bytes;
  const Shapes shapes = {Pack(bytes, Box(0.20f, 0.012f, 0.14f), true), Pack(bytes, Box(0.12f, 0.07f, 0.08f)),
                         Pack(bytes, Prism(0.008f, -0.09f, 0.09f, 32, true)),
                         Pack(bytes, Prism(0.0075f, 0.0f, 0.0055f, 6, false)),
                         Pack(bytes, Prism(0.004f, -0.02f, 0.0f, 16, true))};
  ovraglTF::Image finish = MilledFinish();
  const BufferRun png = glb ? Append(bytes, EncodePng(finish)) : BufferRun{};
  ovraglTF::Buffer buffer;
  buffer.data = std::move(bytes);
  const int buf = U::Add(data, buffer);

  const int root = Node(data, "gearbox-assembly", -1, "ASM-1000");
  const int plate = Node(data, "base-plate", root, "BP-200-A");
  Place(data, plate, 0, 0, -0.006f, 0);
  AddMesh(data, buf, shapes.plate, "base-plate",  plate,
          Material(data, plate, "milled-steel", {0.85, 0.86, 0.9, 1}, 0.7, 0.45, TextureOf(data, std::move(finish), buf, png)));

  const int cover = Node(data, "cover", root, "CV-310");
  Place(data, cover, 0, 0, 0.035f, 0);
  AddMesh(data, buf, shapes.cover, "cover", cover,
          Material(data, cover, "tinted-polycarbonate", {0.35, 0.6, 0.95, 0.35}, 0, 0.1));

  const int shaft = Node(data, "shaft", root, "SH-12-180");
  const float lying[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0.035f, 0, 1};  // Y axis along X
  U::Add(data, lying, shaft);
  AddMesh(data, buf, shapes.shaft, "shaft", shaft, Material(data, shaft, "ground-steel", {0.6, 0.6, 0.62, 1}, 1, 0.25));

  // One bolt built by hand; its children take over its material.
  const int bolt = Node(data, "bolt", root, "ISO4017-M8x25-1");
  const int steel = Material(data, bolt, "zinc-plated-steel", {0.75, 0.72, 0.55, 1}, 0.9, 0.35);
  Place(data, bolt, 0, -0.085f, 0, -0.055f);
  AddMesh(data, buf, shapes.head, "bolt-head", Node(data, "head", bolt), steel);
  AddMesh(data, buf, shapes.shank, "bolt-shank", Node(data, "shank", bolt), steel);
  const float corners[3][2] = {{0.085f, -0.055f}, {0.085f, 0.055f}, {-0.085f, 0.055f}};
  for (int i = 0; i < 3; ++i) {
    ovraglTF::Node copy;
    const int clone = U::Clone(data, copy, bolt, root);
    Place(data, clone, 0.4f * float(i + 1), corners[i][0], 0, corners[i][1]);
    U::AddExtras(data, clone, "ISO4017-M8x25-" + std::to_string(i + 2), "partNumber");
  }

  // The reference point of the assembly carries no geometry; it gets the default camera.
  const int datum = Node(data, "datum-A", root, "REF-A");
  Place(data, datum, 0, 0, 0.25f, 0.35f);
  U::NoMeshInsertCamera(data, datum);
  return root;
}

}  // namespace ovra::tool
