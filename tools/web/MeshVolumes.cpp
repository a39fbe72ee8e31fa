#include "MeshVolumes.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "AccessorData.h"

namespace ovra::web {
namespace {

int Find(std::vector<int>& parent, int i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

int PositionOf(const tinygltf::Primitive& primitive) {
  const auto found = primitive.attributes.find("POSITION");
  return found == primitive.attributes.end() ? -1 : found->second;
}

// The accessor's bounds where it states them, else those of its data.
Volume PositionVolume(const ovraglTF::Model& model, int accessor) {
  const ovraglTF::Accessor& record = model.accessors.at(accessor);
  if (record.minValues.size() == 3 && record.maxValues.size() == 3) return Volume::Around(record.minValues, record.maxValues);
  std::vector<float> xyz;
  if (!ReadVec3(model, accessor, xyz) || xyz.empty()) return Volume();
  std::vector<double> min(xyz.begin(), xyz.begin() + 3), max = min;
  for (size_t i = 0; i < xyz.size(); ++i) {
    min[i % 3] = std::min(min[i % 3], double(xyz[i]));
    max[i % 3] = std::max(max[i % 3], double(xyz[i]));
  }
  return Volume::Around(min, max);
}

bool NeedsFrame(const tinygltf::Primitive& primitive, const WebOptions& options) {
  if (options.quantize) return true;
  return options.compression == Compression::Draco && primitive.mode != TINYGLTF_MODE_TRIANGLES;
}

}  // namespace

bool Rewritable(const ovraglTF::Model& model, const tinygltf::Primitive& primitive) {
  const int position = PositionOf(primitive);
  if (position < 0 || size_t(position) >= model.accessors.size() || !primitive.targets.empty()) return false;
  for (const auto& attribute : primitive.attributes) {
    if (attribute.first != "POSITION" && attribute.first != "NORMAL") return false;
    if (attribute.second < 0 || size_t(attribute.second) >= model.accessors.size()) return false;
    const ovraglTF::Accessor& accessor = model.accessors[attribute.second];
    if (accessor.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || accessor.type != TINYGLTF_TYPE_VEC3 ||
        accessor.bufferView < 0 || accessor.sparse.isSparse)
      return false;
  }
  return true;
}

MeshVolumes PlanVolumes(const ovraglTF::Model& model, const WebOptions& options) {
  const int meshes = static_cast<int>(model.meshes.size());
  std::vector<int> parent(meshes);
  std::iota(parent.begin(), parent.end(), 0);
  std::map<int, int> meshOfPosition;
  for (int m = 0; m < meshes; ++m) {
    for (const auto& primitive : model.meshes[m].primitives) {
      const int position = PositionOf(primitive);
      if (position < 0 || size_t(position) >= model.accessors.size()) continue;
      const auto [seen, added] = meshOfPosition.emplace(position, m);
      if (!added) parent[Find(parent, m)] = Find(parent, seen->second);
    }
  }
  MeshVolumes plan;
  plan.groupOf.resize(meshes);
  std::map<int, int> groupOfRoot;
  std::vector<bool> hasVolume, unframable;
  for (int m = 0; m < meshes; ++m) {
    const auto [found, added] = groupOfRoot.emplace(Find(parent, m), int(plan.volumes.size()));
    if (added) {
      plan.volumes.emplace_back();
      plan.framed.push_back(false);
      hasVolume.push_back(false);
      unframable.push_back(false);
    }
    const int group = plan.groupOf[m] = found->second;
    for (const auto& primitive : model.meshes[m].primitives) {
      const int position = PositionOf(primitive);
      if (!Rewritable(model, primitive)) unframable[group] = true;
      if (position < 0 || size_t(position) >= model.accessors.size()) continue;
      const Volume volume = PositionVolume(model, position);
      plan.volumes[group] = hasVolume[group] ? Volume::Union(plan.volumes[group], volume) : volume;
      hasVolume[group] = true;
      if (NeedsFrame(primitive, options)) plan.framed[group] = true;
    }
  }
  for (size_t g = 0; g < plan.framed.size(); ++g)
    if (unframable[g]) plan.framed[g] = false;
  return plan;
}

}  // namespace ovra::web
