/*
 * Joins meshes that use a common position accessor into groups and settles one volume and one
 * framing decision for each group. PlanVolumes passes over the meshes twice: the first pass links
 * them in a union-find forest, the second numbers the groups and collects their bounds and flags.
 * The first must be complete before the second starts, because a later mesh can still link two
 * earlier ones. A closing loop over the groups makes the volumes and settles the flags.
 */
#include "MeshVolumes.h"

#include <algorithm>
#include <limits>
#include <map>
#include <numeric>

#include "AccessorData.h"

namespace ovra::web {
namespace {

// Finds the root and shortens the path on the way by pointing entries at their grandparents: in 3
// -> 2 -> 1 -> 0, entry 3 then points at 1.
int Find(std::vector<int>& parent, int i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

int PositionOf(const tinygltf::Primitive& primitive) {
  const auto found = primitive.attributes.find("POSITION");
  return found == primitive.attributes.end() ? -1 : found->second;
}

// Starts inverted, so the first value on an axis sets both its bounds; a box that gets no values
// stays inverted.
struct Box {
  std::vector<double> min = std::vector<double>(3, std::numeric_limits<double>::infinity());
  std::vector<double> max = std::vector<double>(3, -std::numeric_limits<double>::infinity());

  void Add(double value, size_t axis) {
    min[axis] = std::min(min[axis], value);
    max[axis] = std::max(max[axis], value);
  }
};

// The bounds of the accessor's data, which quantization must not clip: its
// stated min and max only where the data cannot be read.
void AddPositions(const ovraglTF::Model& model, int accessor, Box& box) {
  std::vector<float> xyz;
  if (ReadVec3(model, accessor, xyz)) {
    for (size_t i = 0; i < xyz.size(); ++i) box.Add(xyz[i], i % 3);
    return;
  }
  // Throws on a bad index, so the caller checks it first.
  const ovraglTF::Accessor& record = model.accessors.at(accessor);
  if (record.minValues.size() != 3 || record.maxValues.size() != 3) return;
  for (size_t c = 0; c < 3; ++c) {
    box.Add(record.minValues[c], c);
    box.Add(record.maxValues[c], c);
  }
}

// Draco triangles ask for no frame by themselves, since the encoder takes the volume as its
// quantization grid.
bool NeedsFrame(const tinygltf::Primitive& primitive, const WebOptions& options) {
  if (options.quantize) return true;
  return options.compression == Compression::Draco && primitive.mode != TINYGLTF_MODE_TRIANGLES;
}

}  // namespace

bool Rewritable(const ovraglTF::Model& model, const tinygltf::Primitive& primitive) {
  const int position = PositionOf(primitive);
  if (position < 0 || size_t(position) >= model.accessors.size() || !primitive.targets.empty()) return false;
  for (const auto& attribute : primitive.attributes) {
    // A single further attribute, such as texture coordinates, is enough to have the primitive
    // copied.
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
      // If mesh 0 uses accessor 4, mesh 1 uses 7 and mesh 2 uses both, mesh 2 first joins 0 and
      // then brings that pair under 1: one group.
      if (!added) parent[Find(parent, m)] = Find(parent, seen->second);
    }
  }
  MeshVolumes plan;
  plan.groupOf.resize(meshes);
  std::map<int, int> groupOfRoot;
  std::vector<Box> boxes;
  std::vector<bool> unframable;
  for (int m = 0; m < meshes; ++m) {
    // Groups are numbered in the order of their first mesh; boxes, flags and framed grow together
    // so that one number indexes them all.
    const auto [found, added] = groupOfRoot.emplace(Find(parent, m), int(boxes.size()));
    if (added) {
      plan.framed.push_back(false);
      boxes.emplace_back();
      unframable.push_back(false);
    }
    const int group = plan.groupOf[m] = found->second;
    for (const auto& primitive : model.meshes[m].primitives) {
      const int position = PositionOf(primitive);
      // Comes before the skip below, so a primitive without usable positions also rules out the
      // frame.
      if (!Rewritable(model, primitive)) unframable[group] = true;
      if (position < 0 || size_t(position) >= model.accessors.size()) continue;
      AddPositions(model, position, boxes[group]);
      if (NeedsFrame(primitive, options)) plan.framed[group] = true;
    }
  }
  for (size_t g = 0; g < plan.framed.size(); ++g) {
    plan.volumes.push_back(Volume::Around(boxes[g].min, boxes[g].max));
    // Applied after all primitives are seen, so their order does not matter. A copied primitive
    // keeps its original coordinates, which the frame's node transform would displace.
    if (unframable[g]) plan.framed[g] = false;
  }
  return plan;
}

}  // namespace ovra::web
