/*
 * Builds closed triangle meshes in memory and writes them as STL text or bytes. Every shape gets
 * its facets from Make, which derives the normal from the corner order, so the order of the points
 * alone decides which way a facet faces. Both writers take the same facet list, so one shape can
 * be compared across the two forms.
 */
#include "StlFixtures.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

namespace ovratest {
namespace {

using Vec3 = std::array<float, 3>;

// The normal is the cross product of the edges a-b and a-c, scaled to length 1. The corners must
// not lie on one line, or the length is 0 and the division gives no usable normal.
Facet Make(const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 u = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  Vec3 n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (float& x : n) x /= length;
  return {n, {a, b, c}};
}

// Splits along the diagonal a-c. The four corners must be in one plane and in order around the
// edge, so that both halves face the same way.
void Quad(std::vector<Facet>& facets, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  facets.push_back(Make(a, b, c));
  facets.push_back(Make(a, c, d));
}

}  // namespace

std::vector<Facet> Cube(float s) {
  // The faces follow in the order +z, -z, +x, -x, +y, -y, two facets each.
  std::vector<Facet> f;
  Quad(f, {0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s});
  Quad(f, {s, 0, 0}, {0, 0, 0}, {0, s, 0}, {s, s, 0});
  Quad(f, {s, 0, s}, {s, 0, 0}, {s, s, 0}, {s, s, s});
  Quad(f, {0, 0, 0}, {0, 0, s}, {0, s, s}, {0, s, 0});
  Quad(f, {0, s, s}, {s, s, s}, {s, s, 0}, {0, s, 0});
  Quad(f, {0, 0, 0}, {s, 0, 0}, {s, 0, s}, {0, 0, s});
  return f;
}

std::vector<Facet> Tetrahedron() {
  const Vec3 a = {0, 0, 0}, b = {1, 0, 0}, c = {0, 1, 0}, d = {0, 0, 1};
  // The last facet is the slanted one, with each normal component about 0.577; the other three lie
  // in the coordinate planes.
  return {Make(a, c, b), Make(a, b, d), Make(a, d, c), Make(b, c, d)};
}

std::vector<Facet> Sphere(int rings, int segments) {
  auto at = [&](int ring, int segment) {
    const float theta = float(M_PI) * float(ring) / float(rings);
    // The remainder maps the last segment's far edge back to segment 0, so the seam uses exactly
    // the same coordinates and stays closed.
    const float phi = 2.0f * float(M_PI) * float(segment % segments) / float(segments);
    return Vec3{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
  };
  std::vector<Facet> f;
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      // Each patch is two triangles, but at a pole one of them would have two corners at the same
      // point, so the first ring skips this one and the last ring skips the other. With 4 rings
      // and 8 segments that leaves 8 + 16 + 16 + 8 = 48 facets.
      if (r > 0) f.push_back(Make(at(r, s), at(r, s + 1), at(r + 1, s + 1)));
      if (r < rings - 1) f.push_back(Make(at(r, s), at(r + 1, s + 1), at(r + 1, s)));
    }
  }
  return f;
}

std::string AsciiStl(const std::vector<Facet>& facets, bool normals, const std::string& name) {
  std::ostringstream out;
  // Nine significant digits are enough for a float to read back as the same value.
  out.precision(9);
  out << "solid " << name << "\n";
  for (const Facet& facet : facets) {
    const Vec3 n = normals ? facet.normal : Vec3{0, 0, 0};
    out << "  facet normal " << n[0] << " " << n[1] << " " << n[2] << "\n    outer loop\n";
    for (const Vec3& v : facet.vertices) out << "      vertex " << v[0] << " " << v[1] << " " << v[2] << "\n";
    out << "    endloop\n  endfacet\n";
  }
  out << "endsolid " << name << "\n";
  return out.str();
}

std::string BinaryStl(const std::vector<Facet>& facets, bool normals, const std::string& header) {
  std::string bytes(80, '\0');
  // A longer header is cut at 80 bytes and a shorter one keeps its zero padding, so the count
  // starts at offset 80.
  bytes.replace(0, std::min<size_t>(header.size(), 80), header.substr(0, 80));
  const auto put = [&](const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); };
  const uint32_t count = static_cast<uint32_t>(facets.size());
  put(&count, 4);
  // A facet takes 12 + 36 + 2 = 50 bytes, written field by field so that no struct padding gets
  // in. A cube gives 84 + 12 * 50 = 684 bytes.
  for (const Facet& facet : facets) {
    const Vec3 n = normals ? facet.normal : Vec3{0, 0, 0};
    put(n.data(), 12);
    for (const Vec3& v : facet.vertices) put(v.data(), 12);
    const uint16_t attribute = 0;
    put(&attribute, 2);
  }
  return bytes;
}

}  // namespace ovratest
