#include "Weld.h"

#if OVRA_WITH_MESHOPTIMIZER
#include <meshoptimizer.h>
#else
#include <cstring>
#include <unordered_map>
#endif

#include <algorithm>
#include <array>

#include "StlReader.h"
#include "Winding.h"

namespace ovra::tool {
namespace {

using stl::kFloatsPerVertex;
// True when the triangle's winding (counter-clockwise seen from the front)
// points away from the normal the file gives it.
bool Contradicts(const float* v0, const float* v1, const float* v2) {
  const std::array<double, 3> winding = WindingNormal(v0, v1, v2);
  const float* normal = v0 + 3;
  return winding[0] * normal[0] + winding[1] * normal[1] + winding[2] * normal[2] < 0;
}

// The positions of every corner in order, each triangle wound as its normal says.
std::vector<float> Corners(const float* vertices, uint64_t triangles, uint64_t& turned) {
  std::vector<float> corners(triangles * 9);
  for (uint64_t t = 0; t < triangles; ++t) {
    const float* v = vertices + t * 3 * kFloatsPerVertex;
    const float* corner[3] = {v, v + kFloatsPerVertex, v + 2 * kFloatsPerVertex};
    if (Contradicts(corner[0], corner[1], corner[2])) {
      std::swap(corner[1], corner[2]);
      ++turned;
    }
    for (int k = 0; k < 3; ++k) std::copy(corner[k], corner[k] + 3, &corners[(t * 3 + k) * 3]);
  }
  return corners;
}

#if OVRA_WITH_MESHOPTIMIZER

// The FIFO ordering takes a third of the time of the full optimiser (about
// 45 against 140 ms for 10^6 triangles) and does not change the file's size.
constexpr unsigned kCacheSize = 16;

void Index(const std::vector<float>& corners, size_t count, WeldedMesh& mesh) {
  std::vector<uint32_t> remap(count);
  const size_t unique = meshopt_generateVertexRemap(remap.data(), nullptr, count, corners.data(), count, 12);
  std::vector<float> welded(unique * 3);
  meshopt_remapVertexBuffer(welded.data(), corners.data(), count, 12, remap.data());

  // Unindexed input: the remap table is the index buffer.
  mesh.indices.resize(count);
  meshopt_optimizeVertexCacheFifo(mesh.indices.data(), remap.data(), count, unique, kCacheSize);
  mesh.positions.resize(unique * 3);
  meshopt_optimizeVertexFetch(mesh.positions.data(), mesh.indices.data(), count, welded.data(), unique, 12);
}

#else

// Where meshoptimizer has no build (Windows), positions are welded by their
// bits as it welds them, numbered in the order of first use, which is the
// order it fetches them in; the triangles keep the file's order, which costs
// the vertex cache but not a byte of the file.
using Bits = std::array<uint32_t, 3>;
struct BitsHash {
  size_t operator()(const Bits& b) const { return (size_t(b[0]) * 73856093u) ^ (size_t(b[1]) * 19349663u) ^ b[2]; }
};

void Index(const std::vector<float>& corners, size_t count, WeldedMesh& mesh) {
  std::unordered_map<Bits, uint32_t, BitsHash> numbers;
  numbers.reserve(count / 2);
  mesh.indices.resize(count);
  for (size_t i = 0; i < count; ++i) {
    Bits bits;
    std::memcpy(bits.data(), &corners[i * 3], sizeof bits);
    const auto [entry, added] = numbers.emplace(bits, uint32_t(numbers.size()));
    if (added) mesh.positions.insert(mesh.positions.end(), &corners[i * 3], &corners[i * 3] + 3);
    mesh.indices[i] = entry->second;
  }
}

#endif

}  // namespace

WeldedMesh Weld(const float* vertices, uint64_t triangles) {
  WeldedMesh mesh;
  const size_t count = static_cast<size_t>(triangles * 3);
  Index(Corners(vertices, triangles, mesh.turned), count, mesh);
  return mesh;
}

}  // namespace ovra::tool
