// STL triangles as a compact indexed mesh: identical positions welded, no
// normals (glTF viewers shade a mesh without normals flat).
#pragma once
#include <cstdint>
#include <vector>

namespace ovra::tool {

struct WeldedMesh {
  std::vector<float> positions;   // x, y, z per distinct position
  std::vector<uint32_t> indices;  // three per triangle, every triangle of the input
  uint64_t turned = 0;            // triangles turned round to match their normal
};

// `vertices` holds `triangles` triangles of interleaved vertices (position,
// then the facet's unit normal; six floats). A triangle whose winding
// contradicts its normal is turned round, so that the normal a viewer
// computes is the one the file meant. Indices and positions come ordered for
// the vertex cache and for fetching.
WeldedMesh Weld(const float* vertices, uint64_t triangles);

}  // namespace ovra::tool
