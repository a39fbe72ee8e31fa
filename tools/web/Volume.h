// The cube that a mesh's positions are quantized in.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace ovra::web {

// Its smallest corner and its side, one for all three axes, so that the
// dequantizing transform scales uniformly and normals stay as they are.
struct Volume {
  std::array<double, 3> origin{0, 0, 0};
  double side = 1;

  // The cube around the box from `min` to `max` (three values each); a box
  // of no extent or of no finite corner gives a side of one.
  static Volume Around(const std::vector<double>& min, const std::vector<double>& max);

  // Positions moved into the cube's own frame, where they lie in [0, 1].
  std::vector<float> Local(const std::vector<float>& xyz) const;
  // The transform from that frame back to the mesh's, column by column.
  std::array<double, 16> ToMesh() const;
};

}  // namespace ovra::web
