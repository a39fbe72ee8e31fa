// Feeds any bytes to the tool's STL reader: it must give either a mesh that
// holds together or an error that says why, never a sanitizer report.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "StlReader.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "oracle: %s\n", what);
  std::abort();
}

// The solids cover every triangle once, in order.
void CheckSolids(const ovra::stl::Mesh& mesh) {
  if (mesh.solids.empty()) Fail("a mesh without a solid");
  uint64_t next = 0;
  for (const ovra::stl::Solid& solid : mesh.solids) {
    if (solid.firstTriangle != next) Fail("solids that do not follow each other");
    next += solid.triangles;
  }
  if (next != mesh.triangles) Fail("solids that do not cover the triangles");
}

// Every vertex is finite and its normal unit length.
void CheckMesh(const ovra::stl::Mesh& mesh, size_t inputSize) {
  CheckSolids(mesh);
  if (mesh.vertices.size() != mesh.triangles * ovra::stl::kTriangleBytes) Fail("vertex bytes do not match the triangle count");
  // Up to one facet's worth of bytes short of a triangle may follow the last one.
  if (mesh.form == ovra::stl::Form::Binary && (mesh.padding >= 50 || inputSize != 84 + 50 * mesh.triangles + mesh.padding))
    Fail("a binary mesh from a file of another size than its count and padding announce");
  for (size_t at = 0; at < mesh.vertices.size(); at += ovra::stl::kVertexBytes) {
    float vertex[ovra::stl::kFloatsPerVertex];
    std::memcpy(vertex, mesh.vertices.data() + at, sizeof vertex);
    for (float value : vertex)
      if (!std::isfinite(value)) Fail("a vertex value that is not finite");
    const double length = std::sqrt(double(vertex[3]) * vertex[3] + double(vertex[4]) * vertex[4] +
                                    double(vertex[5]) * vertex[5]);
    // A degenerate facet has no direction to recompute; its normal may stay 0.
    if (length != 0 && std::fabs(length - 1) > 1e-3) Fail("a normal that is not unit length");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
  ovra::stl::Mesh mesh;
  ovra::stl::Error error;
  if (ovra::stl::Read(in, mesh, error))
    CheckMesh(mesh, size);
  else if (error.reason.empty())
    Fail("a refusal without a reason");
  return 0;
}

namespace {

std::string BinaryStl(const std::vector<std::vector<float>>& facets, uint32_t announced) {
  std::string bytes(80, ' ');
  bytes.append(reinterpret_cast<const char*>(&announced), 4);
  for (const std::vector<float>& facet : facets) {
    bytes.append(reinterpret_cast<const char*>(facet.data()), 12 * sizeof(float));
    bytes.append(2, '\0');
  }
  return bytes;
}

}  // namespace

std::vector<std::string> FuzzSeeds() {
  const std::vector<float> facet = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
  const std::vector<float> zeroNormal = {0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 1};
  return {
      "solid cube\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
      "   vertex 0 1 0\n  endloop\n endfacet\nendsolid cube\n",
      "solid broken\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 x\n",
      BinaryStl({facet, zeroNormal}, 2),
      BinaryStl({facet}, 3),
      // A binary file whose header begins with "solid".
      "solid" + BinaryStl({facet}, 1).substr(5),
      // What real exports hold: a byte-order mark, no "endsolid", text after
      // it, several solids, a number below float's range.
      "\xEF\xBB\xBFsolid a\n facet normal 1e-50 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
      "   vertex 0 1 0\n  endloop\n endfacet\n",
      "solid a\nendsolid a\nsolid b\n facet normal 0 0 1\n outer loop\n vertex 0 0 0\n vertex 1 0 0\n"
      " vertex 0 1 0\n endloop\n endfacet\nendsolid b\nexported\n",
  };
}
