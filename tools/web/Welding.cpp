/*
 * Uses meshoptimizer remap tables to merge vertices whose bytes match and to detect repeated
 * positions.
 */
#include "Welding.h"

#include <meshoptimizer.h>

namespace ovra::web {
namespace {

template <typename T>
std::vector<T> Remapped(const std::vector<T>& values, size_t count, size_t unique, const std::vector<unsigned>& remap) {
  std::vector<T> out(unique * 4);
  meshopt_remapVertexBuffer(out.data(), values.data(), count, 4 * sizeof(T), remap.data());
  return out;
}

}  // namespace

void WeldEqualVertices(std::vector<uint16_t>& positions, std::vector<int8_t>& normals, std::vector<uint32_t>& indices) {
  const size_t count = positions.size() / 4;
  if (count == 0 || indices.empty()) return;
  // Sizes are in bytes: four uint16_t make 8, four int8_t make 4. The padding component is
  // compared too, so it must be equal across vertices.
  const meshopt_Stream streams[] = {{positions.data(), 8, 8}, {normals.data(), 4, 4}};
  std::vector<unsigned> remap(count);
  const size_t unique =
      meshopt_generateVertexRemapMulti(remap.data(), indices.data(), indices.size(), count, streams, normals.empty() ? 1 : 2);
  // One table drives both attributes and the indices, keeping them aligned. If vertex 2 equals
  // vertex 0, indices {0, 1, 2} become {0, 1, 0} and two vertices remain.
  positions = Remapped(positions, count, unique, remap);
  if (!normals.empty()) normals = Remapped(normals, count, unique, remap);
  meshopt_remapIndexBuffer(indices.data(), indices.data(), indices.size(), remap.data());
}

bool RepeatsPositions(const std::vector<float>& xyz) {
  const size_t count = xyz.size() / 3;
  if (count < 2) return false;
  std::vector<unsigned> remap(count);
  // Null indices treat the vertices as an unindexed list; fewer unique ones than `count` means a
  // repeat. Comparison is bytewise, so 0.0 and -0.0 differ.
  return meshopt_generateVertexRemap(remap.data(), nullptr, count, xyz.data(), count, 3 * sizeof(float)) < count;
}

}  // namespace ovra::web
