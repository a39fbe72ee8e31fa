// Vertices that are equal merged into one, through meshoptimizer.
#pragma once
#include <cstdint>
#include <vector>

namespace ovra::web {

// Merges the vertices whose stored positions and normals (four values a
// vertex each; `normals` may be empty) are equal after quantization, and
// points `indices` at the merged ones, in their order.
void WeldEqualVertices(std::vector<uint16_t>& positions, std::vector<int8_t>& normals, std::vector<uint32_t>& indices);

// Whether two vertices share a position (three floats each).
bool RepeatsPositions(const std::vector<float>& xyz);

}  // namespace ovra::web
