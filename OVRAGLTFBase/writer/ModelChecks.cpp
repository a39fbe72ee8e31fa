/*
 * Decides before a save whether the model's numbers, value trees and images can go into the file.
 * FitsFile makes one Check and hands it the top-level trees and then the record lists. List passes
 * a record to its Visit overload, which gives the plain fields back through All and the nested
 * records through List or another Visit. The only state shared along the way is the Check's flag,
 * which starts true and can only fall to false, so the order of the visits does not affect the
 * verdict.
 */
#include <cmath>
#include <string>
#include <vector>

#include "GltfLibrary.h"
#include "ImageEncoders.h"
#include "Writer.h"

namespace ovra::writer {
namespace {

using tinygltf::ExtensionMap;
using tinygltf::Value;

// Counts nested arrays and objects, the outermost being 1: one at level 100 is still accepted, one
// at 101 is not, even when empty. Numbers and strings add no level, since ValueFits returns for
// them before it looks at the depth.
constexpr int kMaxValueDepth = 100;

// Recursion stops at the depth bound, so the check cannot run out of stack
// on the very trees that it refuses.
bool ValueFits(const Value& value, int depth) {
  if (value.IsReal()) return std::isfinite(value.Get<double>());
  if (!value.IsArray() && !value.IsObject()) return true;
  if (depth > kMaxValueDepth) return false;
  if (value.IsArray()) {
    for (const Value& item : value.Get<Value::Array>())
      if (!ValueFits(item, depth + 1)) return false;
    return true;
  }
  for (const auto& member : value.Get<Value::Object>())
    if (!ValueFits(member.second, depth + 1)) return false;
  return true;
}

// Collects the verdict over every number and value tree the file gets from
// the model.
class Check {
public:
  bool Passed() const { return m_passed; }
  void Fail() { m_passed = false; }

  // The fold calls Add once per field, left to right, and the field's type picks the overload.
  template <class... Fields>
  void All(const Fields&... fields) {
    (Add(fields), ...);
  }
  // Declared ahead of its body because Visit overloads call it and it calls them in turn.
  template <class Record>
  void List(const std::vector<Record>& records);

private:
  // Keeping the old flag in the expression stops a later finite number from undoing an earlier
  // failure.
  void Add(double number) { m_passed = m_passed && std::isfinite(number); }
  // An empty list, such as a rotation that is not set, passes.
  void Add(const std::vector<double>& numbers) {
    for (double number : numbers) Add(number);
  }
  // After a failure the && skips the walk through the tree.
  void Add(const Value& value) { m_passed = m_passed && ValueFits(value, 1); }
  void Add(const ExtensionMap& extensions) {
    for (const auto& extension : extensions) Add(extension.second);
  }

  bool m_passed = true;
};

// One overload per record type, naming every field the writer turns into a
// number or a value tree.
void Visit(const tinygltf::Accessor& r, Check& c) { c.All(r.minValues, r.maxValues, r.extras, r.extensions); }
void Visit(const tinygltf::Buffer& r, Check& c) { c.All(r.extras, r.extensions); }
void Visit(const tinygltf::BufferView& r, Check& c) { c.All(r.extras, r.extensions); }
void Visit(const tinygltf::Texture& r, Check& c) { c.All(r.extras, r.extensions); }
void Visit(const tinygltf::Sampler& r, Check& c) { c.All(r.extras, r.extensions); }
void Visit(const tinygltf::Skin& r, Check& c) { c.All(r.extras, r.extensions); }
void Visit(const tinygltf::Scene& r, Check& c) { c.All(r.extras, r.extensions); }
void Visit(const tinygltf::Primitive& r, Check& c) { c.All(r.extras, r.extensions); }
void Visit(const tinygltf::AnimationSampler& r, Check& c) { c.All(r.extras, r.extensions); }
void Visit(const tinygltf::AnimationChannel& r, Check& c) { c.All(r.extras, r.extensions, r.target_extensions); }
void Visit(const tinygltf::TextureInfo& r, Check& c) { c.All(r.extras, r.extensions); }
void Visit(const tinygltf::NormalTextureInfo& r, Check& c) { c.All(r.scale, r.extras, r.extensions); }
void Visit(const tinygltf::OcclusionTextureInfo& r, Check& c) { c.All(r.strength, r.extras, r.extensions); }
void Visit(const tinygltf::SpotLight& r, Check& c) {
  c.All(r.innerConeAngle, r.outerConeAngle, r.extras, r.extensions);
}
void Visit(const tinygltf::PerspectiveCamera& r, Check& c) {
  c.All(r.aspectRatio, r.yfov, r.zfar, r.znear, r.extras, r.extensions);
}
void Visit(const tinygltf::OrthographicCamera& r, Check& c) {
  c.All(r.xmag, r.ymag, r.zfar, r.znear, r.extras, r.extensions);
}

void Visit(const tinygltf::Animation& r, Check& c) {
  c.All(r.extras, r.extensions);
  c.List(r.channels);
  c.List(r.samplers);
}
// Both projections are checked whatever the camera's type, so a NaN in either one fails the model.
// The spot of a light is treated the same way.
void Visit(const tinygltf::Camera& r, Check& c) {
  c.All(r.extras, r.extensions);
  Visit(r.perspective, c);
  Visit(r.orthographic, c);
}
void Visit(const tinygltf::Light& r, Check& c) {
  c.All(r.color, r.intensity, r.range, r.extras, r.extensions);
  Visit(r.spot, c);
}
void Visit(const tinygltf::Mesh& r, Check& c) {
  c.All(r.weights, r.extras, r.extensions);
  c.List(r.primitives);
}
void Visit(const tinygltf::Node& r, Check& c) {
  c.All(r.rotation, r.scale, r.translation, r.matrix, r.weights, r.extras, r.extensions);
}
void Visit(const tinygltf::PbrMetallicRoughness& r, Check& c) {
  c.All(r.baseColorFactor, r.metallicFactor, r.roughnessFactor, r.extras, r.extensions);
  Visit(r.baseColorTexture, c);
  Visit(r.metallicRoughnessTexture, c);
}
void Visit(const tinygltf::Material& r, Check& c) {
  c.All(r.emissiveFactor, r.alphaCutoff, r.extras, r.extensions);
  Visit(r.pbrMetallicRoughness, c);
  Visit(r.normalTexture, c);
  Visit(r.occlusionTexture, c);
  Visit(r.emissiveTexture, c);
}

// An image whose encoder cannot take its size is either written undecodable
// or, left out, as "bufferView": -1: no strict reader takes either. One with
// a uri keeps it and stays a valid reference.
void Visit(const tinygltf::Image& r, Check& c) {
  c.All(r.extras, r.extensions);
  // The result goes through Fail because a bool given to All would convert to a number, and 0 and
  // 1 are both finite.
  if (r.uri.empty() && r.bufferView == -1 && IsTooLargeToEncode(r, library::ExtensionOfMimeType(r.mimeType))) c.Fail();
}

template <class Record>
void Check::List(const std::vector<Record>& records) {
  for (const Record& record : records) {
    // Nothing after a failure can change the verdict: if the second of 1000 records fails, the
    // other 998 are not visited.
    if (!m_passed) return;
    Visit(record, *this);
  }
}

}  // namespace

// A model with nothing in it passes. A new kind of record needs both a Visit overload and a List
// call here; without the call its numbers would go unchecked.
bool FitsFile(const ovraglTF::Model& model) {
  Check check;
  check.All(model.extras, model.extensions, model.asset.extras, model.asset.extensions);
  check.List(model.accessors);
  check.List(model.animations);
  check.List(model.buffers);
  check.List(model.bufferViews);
  check.List(model.materials);
  check.List(model.meshes);
  check.List(model.nodes);
  check.List(model.textures);
  check.List(model.images);
  check.List(model.skins);
  check.List(model.samplers);
  check.List(model.cameras);
  check.List(model.scenes);
  check.List(model.lights);
  return check.Passed();
}

}  // namespace ovra::writer
