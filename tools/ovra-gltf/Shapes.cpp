/*
 * Builds boxes and upright prisms as indexed triangle lists. Every surface goes through Quad or
 * Cap, which add their vertices through Vertex and then the indices that refer to them, so
 * positions, normals and texture coordinates stay in step. Surfaces do not share vertices, since a
 * corner needs a different normal on each face it touches.
 */
#include "Shapes.h"

#include <array>
#include <cmath>

namespace ovra::tool {
namespace {

using Vec3 = std::array<float, 3>;

void Vertex(Shape& shape, const Vec3& position, const Vec3& normal, float u, float v) {
  shape.positions.insert(shape.positions.end(), position.begin(), position.end());
  shape.normals.insert(shape.normals.end(), normal.begin(), normal.end());
  shape.uvs.insert(shape.uvs.end(), {u, v});
}

// The index the next vertex will get, so it must be read before that vertex is added. Indices are
// 16-bit: a shape may hold at most 65536 vertices, and Prism makes 6 * sides + 2, or 194 for 32
// sides.
uint16_t Next(const Shape& shape) { return static_cast<uint16_t>(shape.positions.size() / 3); }

// Corners counter-clockwise as seen from outside; one normal per corner.
void Quad(Shape& shape, const std::array<Vec3, 4>& corners, const std::array<Vec3, 4>& normals) {
  const uint16_t first = Next(shape);
  // V grows downwards as in glTF, so the first two corners, the lower edge, get 1.
  static const float kU[4] = {0, 1, 1, 0}, kV[4] = {1, 1, 0, 0};
  for (int i = 0; i < 4; ++i) Vertex(shape, corners[i], normals[i], kU[i], kV[i]);
  // Triangles 0-1-2 and 0-2-3 share a diagonal and both keep the winding of the corners.
  shape.indices.insert(shape.indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2), first,
                                             uint16_t(first + 2), uint16_t(first + 3)});
}

void FlatQuad(Shape& shape, const std::array<Vec3, 4>& corners, const Vec3& normal) {
  Quad(shape, corners, {normal, normal, normal, normal});
}

// A fan around the axis at height y, facing up or down.
void Cap(Shape& shape, float radius, float y, int sides, bool up) {
  const Vec3 normal = {0, up ? 1.0f : -1.0f, 0};
  const uint16_t centre = Next(shape);
  Vertex(shape, {0, y, 0}, normal, 0.5f, 0.5f);
  for (int i = 0; i < sides; ++i) {
    const float a = 2.0f * float(M_PI) * float(i) / float(sides);
    Vertex(shape, {radius * std::cos(a), y, radius * std::sin(a)}, normal, 0.5f + 0.5f * std::cos(a),
           0.5f + 0.5f * std::sin(a));
  }
  for (int i = 0; i < sides; ++i) {
    // The remainder closes the fan: with 6 sides and i = 5, a is centre + 6 and b is back at
    // centre + 1.
    const uint16_t a = uint16_t(centre + 1 + i), b = uint16_t(centre + 1 + (i + 1) % sides);
    // Angles grow from +X towards +Z, which runs clockwise seen from above.
    shape.indices.insert(shape.indices.end(), {centre, up ? b : a, up ? a : b});
  }
}

}  // namespace

// Centred on the origin: 24 vertices and 36 indices, four and six for each face.
Shape Box(float width, float height, float depth) {
  const float x = width / 2, y = height / 2, z = depth / 2;
  Shape shape;
  FlatQuad(shape, {{{-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}}}, {0, 0, 1});
  FlatQuad(shape, {{{x, -y, -z}, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}}}, {0, 0, -1});
  FlatQuad(shape, {{{x, -y, z}, {x, -y, -z}, {x, y, -z}, {x, y, z}}}, {1, 0, 0});
  FlatQuad(shape, {{{-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z}}}, {-1, 0, 0});
  FlatQuad(shape, {{{-x, y, z}, {x, y, z}, {x, y, -z}, {-x, y, -z}}}, {0, 1, 0});
  FlatQuad(shape, {{{-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}}}, {0, -1, 0});
  return shape;
}

// The radius reaches the corners, not the flats: 0.0075 with 6 sides measures about 0.013 across
// flats. It takes at least 3 sides to enclose a volume.
Shape Prism(float radius, float bottom, float top, int sides, bool smooth) {
  Shape shape;
  auto at = [&](int i, float y) {
    const float a = 2.0f * float(M_PI) * float(i) / float(sides);
    return Vec3{radius * std::cos(a), y, radius * std::sin(a)};
  };
  auto radial = [&](float i) {
    const float a = 2.0f * float(M_PI) * i / float(sides);
    return Vec3{std::cos(a), 0, std::sin(a)};
  };
  for (int i = 0; i < sides; ++i) {
    // Seen from outside, the larger angle lies on the left, so i + 1 comes first to keep the
    // corners counter-clockwise.
    const std::array<Vec3, 4> corners = {at(i + 1, bottom), at(i, bottom), at(i, top), at(i + 1, top)};
    if (smooth) {
      // Neighbouring quads get equal normals along their common edge, which hides the seam in
      // shading.
      Quad(shape, corners, {radial(float(i + 1)), radial(float(i)), radial(float(i)), radial(float(i + 1))});
    } else {
      // The half step points the normal through the middle of the face: 30 degrees for the first
      // of 6 sides.
      FlatQuad(shape, corners, radial(float(i) + 0.5f));
    }
  }
  Cap(shape, radius, top, sides, true);
  Cap(shape, radius, bottom, sides, false);
  return shape;
}

}  // namespace ovra::tool
