// Vertex data as normalised integers, as KHR_mesh_quantization lets a
// reader take them without any decoder.
#pragma once
#include <cstdint>
#include <vector>

namespace ovra::web {

// Positions in [0, 1] (a volume's local frame) as unsigned 16-bit integers,
// four a vertex (the fourth 0) so that each vertex starts on four bytes.
// `min` and `max` receive the stored values' bounds.
std::vector<uint16_t> QuantizePositions(const std::vector<float>& local, std::vector<double>& min,
                                        std::vector<double>& max);

// Unit normals as signed bytes, four a vertex (the fourth 0).
std::vector<int8_t> QuantizeNormals(const std::vector<float>& xyz);

}  // namespace ovra::web
