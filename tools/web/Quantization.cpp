/*
 * Scales, rounds and clamps float components into integer arrays of four per vertex, leaving the
 * fourth at zero.
 */
#include "Quantization.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ovra::web {
namespace {

// Rounds to the nearest step, clamped, so that a value a hair outside the
// range (or not a number) still lands on a valid integer.
template <typename T>
T Nearest(float value, float scale) {
  // The signed range is symmetric: int8_t runs from -127 to 127, so -1.0 and 1.0 keep equal
  // magnitude.
  const float lowest = std::numeric_limits<T>::is_signed ? -float(std::numeric_limits<T>::max()) : 0.0f;
  const float highest = float(std::numeric_limits<T>::max());
  const float scaled = std::isnan(value) ? 0.0f : std::round(value * scale);
  return static_cast<T>(std::clamp(scaled, lowest, highest));
}

}  // namespace

std::vector<uint16_t> QuantizePositions(const std::vector<float>& local, std::vector<double>& min,
                                        std::vector<double>& max) {
  const size_t count = local.size() / 3;
  std::vector<uint16_t> stored(4 * count, 0);
  // Bounds start inverted so that the first vertex replaces both. They hold stored integers: 0.5
  // becomes round(32767.5) = 32768, and that is what min and max see.
  min.assign(3, std::numeric_limits<uint16_t>::max());
  max.assign(3, 0);
  for (size_t i = 0; i < count; ++i) {
    for (size_t c = 0; c < 3; ++c) {
      const uint16_t value = Nearest<uint16_t>(local[3 * i + c], 65535.0f);
      stored[4 * i + c] = value;
      min[c] = std::min(min[c], double(value));
      max[c] = std::max(max[c], double(value));
    }
  }
  // With no vertices the inverted start would leave min at 65535, above max.
  if (count == 0) min.assign(3, 0);
  return stored;
}

std::vector<int8_t> QuantizeNormals(const std::vector<float>& xyz) {
  const size_t count = xyz.size() / 3;
  std::vector<int8_t> stored(4 * count, 0);
  for (size_t i = 0; i < count; ++i) {
    for (size_t c = 0; c < 3; ++c) stored[4 * i + c] = Nearest<int8_t>(xyz[3 * i + c], 127.0f);
  }
  return stored;
}

}  // namespace ovra::web
