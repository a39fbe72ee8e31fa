// STL files made in code for the tool's tests: known shapes in both forms.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace ovratest {

struct Facet {
  std::array<float, 3> normal;  // outward unit normal, from the winding
  std::array<std::array<float, 3>, 3> vertices;
};

// Closed shapes wound counter-clockwise seen from outside.
std::vector<Facet> Cube(float size);              // 12 facets, corner at the origin
std::vector<Facet> Tetrahedron();                 // 4 facets
std::vector<Facet> Sphere(int rings, int segments);  // 2 * segments * (rings - 1) facets

// The file bytes; without normals every facet normal is written as zero.
std::string AsciiStl(const std::vector<Facet>& facets, bool normals, const std::string& name = "part");
std::string BinaryStl(const std::vector<Facet>& facets, bool normals,
                      const std::string& header = "binary STL written by the tool's tests");

}  // namespace ovratest
