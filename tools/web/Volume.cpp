/*
 * Fits a cube to a bounding box and converts between mesh coordinates and the cube's own.
 */
#include "Volume.h"

#include <algorithm>
#include <cmath>

namespace ovra::web {

Volume Volume::Around(const std::vector<double>& min, const std::vector<double>& max) {
  Volume volume;
  if (min.size() < 3 || max.size() < 3) return volume;
  double side = 0;
  for (size_t c = 0; c < 3; ++c) {
    // Returns a fresh Volume because earlier axes may already have written to this one's origin.
    if (!std::isfinite(min[c]) || !std::isfinite(max[c]) || max[c] < min[c]) return Volume();
    volume.origin[c] = min[c];
    side = std::max(side, max[c] - min[c]);
  }
  // Two finite corners can still differ by an infinite amount. A side of zero would make Local
  // divide by zero.
  volume.side = side > 0 && std::isfinite(side) ? side : 1;
  return volume;
}

std::vector<float> Volume::Local(const std::vector<float>& xyz) const {
  std::vector<float> local(xyz.size());
  for (size_t i = 0; i < xyz.size(); ++i) local[i] = static_cast<float>((xyz[i] - origin[i % 3]) / side);
  return local;
}

std::array<double, 16> Volume::ToMesh() const {
  return {side, 0, 0, 0, 0, side, 0, 0, 0, 0, side, 0, origin[0], origin[1], origin[2], 1};
}

}  // namespace ovra::web
