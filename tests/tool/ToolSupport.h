// Running the tool and reading what it wrote, for the tool's tests.
#pragma once
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <array>
#include <string>
#include <vector>

#include "StlFixtures.h"
#include "TestSupport.h"

namespace ovratest {

// The sanitizers' allocators reserve far more address space than any cap
// leaves, so address space caps are tested in plain builds only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct ToolRun {
  int exitCode;
  std::string out, err;
};

// Runs the tool through the shell with `args` (quote paths with Quoted),
// behind `runner` if given (a command that runs the rest).
ToolRun Tool(const TempDir& dir, const std::string& args, const std::string& runner = "");
std::string Quoted(const std::string& text);
// A test name made of the letters and digits of `text`.
std::string TestName(std::string text);
void Write(const std::string& path, const std::string& bytes);
std::string Replace(std::string text, const std::string& from, const std::string& to);

tinygltf::Model Load(const std::string& path);
// The values of a float accessor (tightly packed or strided).
std::vector<float> Floats(const tinygltf::Model& model, int accessor);
// The values of an unsigned index accessor of either width.
std::vector<uint32_t> Indices(const tinygltf::Model& model, int accessor);
// POSITION min and max must be the exact bounds of the data.
void ExpectExactBounds(const tinygltf::Model& model, int position);

using Matrix = std::array<double, 16>;  // column-major
using Point = std::array<double, 3>;

// Every node the first scene reaches, depth first, with its world matrix.
struct PlacedNode {
  int node;
  Matrix world;
};
std::vector<PlacedNode> PlacedNodes(const tinygltf::Model& model);
// The position `p` (x, y, z) placed by `m`.
Point Apply(const Matrix& m, const float* p);

// The bounds of every mesh's positions placed by its node's world matrix.
struct Bounds {
  std::array<double, 3> min, max;
};
Bounds WorldBounds(const tinygltf::Model& model);

// The triangles of a primitive as corner positions, three a triangle.
std::vector<Facet> Triangles(const tinygltf::Model& model, const tinygltf::Primitive& primitive);

}  // namespace ovratest
