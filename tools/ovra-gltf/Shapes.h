// Indexed triangle meshes of simple solids for the sample assembly.
#pragma once
#include <cstdint>
#include <vector>

namespace ovra::tool {

struct Shape {
  std::vector<float> positions;  // x, y, z per vertex
  std::vector<float> normals;    // unit, per vertex
  std::vector<float> uvs;        // u, v per vertex
  std::vector<uint16_t> indices;
};

// A box centred on the origin, flat-shaded, with each face mapped onto the whole texture.
Shape Box(float width, float height, float depth);
// A prism standing on the XZ plane from y = bottom to y = top around the Y axis;
// smooth sides make a cylinder of many sides, flat ones a hexagonal head of six.
Shape Prism(float radius, float bottom, float top, int sides, bool smooth);

}  // namespace ovra::tool
