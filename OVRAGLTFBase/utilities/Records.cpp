// Appending the records other than nodes, and the class's assignments.
#include <string>

#include "OVRAGLTFUtilities.h"
#include "utilities/Building.h"

using ovra::utilities::Append;
using ovra::utilities::NodeAt;
using ovraglTF::Model;

namespace {

// Below this alpha a material is treated as see-through. A NaN compares false
// and so stays opaque.
constexpr double kOpaqueAlpha = 0.999;

// glTF's default alpha stands in for a base colour without a fourth entry.
double AlphaOf(const ovraglTF::Material& material) {
  const std::vector<double>& color = material.pbrMetallicRoughness.baseColorFactor;
  return color.size() >= 4 ? color[3] : 1.0;
}

// Overwrites whatever mode and sidedness the caller set. Alpha 0.5 gives BLEND and single-sided;
// 0.999 itself is not below the limit, so it gives OPAQUE and double-sided.
void SettleAlpha(ovraglTF::Material& material) {
  const bool blend = AlphaOf(material) < kOpaqueAlpha;
  material.alphaMode = blend ? "BLEND" : "OPAQUE";
  material.doubleSided = !blend;
}

}  // namespace

// Both assignments leave the target as it was and take nothing from the source.
OVRAGLTFUtilities& OVRAGLTFUtilities::operator=(const OVRAGLTFUtilities&) { return *this; }
OVRAGLTFUtilities& OVRAGLTFUtilities::operator=(OVRAGLTFUtilities&&) { return *this; }

// As in the other overloads here, the record is moved out of the caller's variable on success, and
// -1 means there was no model or no index left.
int OVRAGLTFUtilities::Add(std::shared_ptr<importData>& data, ovraglTF::Accessor& accessor) {
  return Append(data, &importData::accessorCount, &Model::accessors, accessor).value_or(-1);
}

int OVRAGLTFUtilities::Add(std::shared_ptr<importData>& data, ovraglTF::Buffer& buffer) {
  return Append(data, &importData::bufferCount, &Model::buffers, buffer).value_or(-1);
}

int OVRAGLTFUtilities::Add(std::shared_ptr<importData>& data, ovraglTF::BufferView& bufferView) {
  return Append(data, &importData::bufferViewCount, &Model::bufferViews, bufferView).value_or(-1);
}

int OVRAGLTFUtilities::Add(std::shared_ptr<importData>& data, ovraglTF::Camera& camera, int node) {
  std::optional<int> index = Append(data, &importData::cameraCount, &Model::cameras, camera);
  if (!index) return -1;
  // An index that names no node is no failure: the camera stays in the model, attached to nothing.
  // The model is known to exist here, because Append gave an index.
  if (ovraglTF::Node* target = NodeAt(*data->model, node)) target->camera = *index;
  return *index;
}

int OVRAGLTFUtilities::Add(std::shared_ptr<importData>& data, ovraglTF::Image& image) {
  return Append(data, &importData::imageCount, &Model::images, image).value_or(-1);
}

int OVRAGLTFUtilities::Add(std::shared_ptr<importData>& data, ovraglTF::Material& material, int node) {
  // Runs before the record is moved into the list; settling the alpha afterwards would change only
  // the moved-from material. It is skipped when no index can be given, so the node then keeps its
  // old material.
  auto prepare = [&](Model& model, int index) {
    if (ovraglTF::Node* target = NodeAt(model, node)) target->material = index;
    SettleAlpha(material);
  };
  return Append(data, &importData::materialCount, &Model::materials, material, prepare).value_or(-1);
}

int OVRAGLTFUtilities::Add(std::shared_ptr<importData>& data, ovraglTF::Mesh& mesh, int node) {
  // A mesh without a material takes the node's, so the material has to be added to the node first:
  // with material 2 on the node, a mesh at -1 is stored with 2. A material added later changes the
  // node but not the stored mesh.
  auto prepare = [&](Model& model, int) {
    const ovraglTF::Node* owner = NodeAt(model, node);
    if (owner && mesh.material == -1) mesh.material = owner->material;
  };
  std::optional<int> index = Append(data, &importData::meshCount, &Model::meshes, mesh, prepare);
  if (!index) return -1;
  // A node holds one mesh index, so a second mesh added to the same node replaces the first there,
  // though both stay in the list.
  if (ovraglTF::Node* target = NodeAt(*data->model, node)) target->mesh = *index;
  return *index;
}

int OVRAGLTFUtilities::Add(std::shared_ptr<importData>& data, ovraglTF::Sampler& sampler) {
  return Append(data, &importData::samplerCount, &Model::samplers, sampler).value_or(-1);
}

int OVRAGLTFUtilities::Add(std::shared_ptr<importData>& data, ovraglTF::Texture& texture) {
  return Append(data, &importData::textureCount, &Model::textures, texture).value_or(-1);
}
