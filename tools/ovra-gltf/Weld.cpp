#include "Weld.h"

#include <meshoptimizer.h>

#include <algorithm>

#include "StlReader.h"

namespace ovra::tool {
namespace {

using stl::kFloatsPerVertex;
// The FIFO ordering takes a third of the time of the full optimiser (about
// 45 against 140 ms for 10^6 triangles) and does not change the file's size.
constexpr unsigned kCacheSize = 16;

// True when the triangle's winding (counter-clockwise seen from the front)
// points away from the normal the file gives it.
bool Contradicts(const float* v0, const float* v1, const float* v2) {
  const double a[3] = {double(v1[0]) - v0[0], double(v1[1]) - v0[1], double(v1[2]) - v0[2]};
  const double b[3] = {double(v2[0]) - v0[0], double(v2[1]) - v0[1], double(v2[2]) - v0[2]};
  const double winding[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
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

}  // namespace

WeldedMesh Weld(const float* vertices, uint64_t triangles) {
  WeldedMesh mesh;
  const size_t count = static_cast<size_t>(triangles * 3);
  const std::vector<float> corners = Corners(vertices, triangles, mesh.turned);
  std::vector<uint32_t> remap(count);
  const size_t unique = meshopt_generateVertexRemap(remap.data(), nullptr, count, corners.data(), count, 12);
  std::vector<float> welded(unique * 3);
  meshopt_remapVertexBuffer(welded.data(), corners.data(), count, 12, remap.data());

  // Unindexed input: the remap table is the index buffer.
  mesh.indices.resize(count);
  meshopt_optimizeVertexCacheFifo(mesh.indices.data(), remap.data(), count, unique, kCacheSize);
  mesh.positions.resize(unique * 3);
  meshopt_optimizeVertexFetch(mesh.positions.data(), mesh.indices.data(), count, welded.data(), unique, 12);
  return mesh;
}

}  // namespace ovra::tool
