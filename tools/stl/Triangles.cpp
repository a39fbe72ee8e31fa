/*
 * Checks facets and appends them to a mesh as interleaved vertices. A facet's three corners and
 * the triangle limit are tested before anything is stored, so a refused facet leaves the mesh as
 * it was and gives a reason. The facet's single unit normal is then repeated at each corner, 72
 * bytes a triangle.
 */
#include "Triangles.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Winding.h"

namespace ovra::stl {
namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "glTF buffers are little-endian");

// The given normal made unit length; zero or non-finite normals are taken from
// the winding instead, and a triangle without area gets +Z so the file stays valid.
void UnitNormal(const float given[3], const float v[3][3], float out[3]) {
  // Worked in double because the square of a large float overflows float: 1e30 squared is 1e60.
  double n[3] = {given[0], given[1], given[2]};
  double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!std::isfinite(length) || length == 0) {
    const std::array<double, 3> winding = tool::WindingNormal(v[0], v[1], v[2]);
    std::copy(winding.begin(), winding.end(), n);
    length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  }
  // Still no direction, as when two corners coincide; the length of 1 keeps the division below
  // from dividing by zero.
  if (!std::isfinite(length) || length == 0) {
    n[0] = n[1] = 0;
    n[2] = length = 1;
  }
  for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(n[i] / length);
}

}  // namespace

bool CheckVertex(const float vertex[3], int k, std::string& reason) {
  for (int i = 0; i < 3; ++i) {
    if (std::isfinite(vertex[i])) continue;
    // `k` counts from 0 but the message from 1, so k = 2 reads "vertex 3".
    reason = std::string("vertex ") + char('1' + k) + " has " + (std::isnan(vertex[i]) ? "a NaN" : "an infinite") +
             " coordinate";
    return false;
  }
  return true;
}

bool Triangles::Add(const float normal[3], const float vertices[3][3], std::string& reason) {
  for (int k = 0; k < 3; ++k) {
    if (!CheckVertex(vertices[k], k, reason)) return false;
  }
  if (m_mesh.triangles >= kMaxTriangles) {
    reason = "more triangles than one glTF buffer can hold";
    return false;
  }
  float unit[3];
  UnitNormal(normal, vertices, unit);
  float out[3 * kFloatsPerVertex];
  for (int k = 0; k < 3; ++k) {
    float* vertex = out + k * kFloatsPerVertex;
    std::copy(vertices[k], vertices[k] + 3, vertex);
    std::copy(unit, unit + 3, vertex + 3);
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(out);
  m_mesh.vertices.insert(m_mesh.vertices.end(), bytes, bytes + kTriangleBytes);
  ++m_mesh.triangles;
  return true;
}

std::string Quote(const char* text, size_t size) {
  constexpr size_t kLongest = 24;
  std::string quoted = "\"";
  for (size_t i = 0; i < std::min(size, kLongest); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    quoted += (c >= 0x20 && c < 0x7f) ? char(c) : '?';
  }
  return quoted + (size > kLongest ? "...\"" : "\"");
}

}  // namespace ovra::stl
