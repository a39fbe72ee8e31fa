// Which way a triangle faces by the order of its corners.
#pragma once
#include <array>

namespace ovra::tool {

// The cross product of the edges from `v0` to `v1` and to `v2`, in double:
// it points to the side from which the corners run counter-clockwise, and its
// length is twice the triangle's area (zero for a triangle without one).
inline std::array<double, 3> WindingNormal(const float* v0, const float* v1, const float* v2) {
  const double a[3] = {double(v1[0]) - v0[0], double(v1[1]) - v0[1], double(v1[2]) - v0[2]};
  const double b[3] = {double(v2[0]) - v0[0], double(v2[1]) - v0[1], double(v2[2]) - v0[2]};
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

}  // namespace ovra::tool
