/*
 * Runs the tool under test, prepares its input files and measures the models it writes. Tool
 * captures a run, and Load parses a result for the functions after it. Floats and Indices copy
 * accessor data out of the buffers; the bounds checks and Triangles are built on them. WorldBounds
 * walks the node tree through Grow, which carries the parent's transform down and widens one
 * shared box.
 */
#include "ToolSupport.h"

#include <cstring>
#include <fstream>
#include <limits>

namespace ovratest {
namespace {

using Matrix = std::array<double, 16>;  // column-major

// The product applies b first, then a. The sums need m to start at zero.
Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
  return m;
}

// Adds the node's mesh and its whole subtree to the bounds. The recursion ends because glTF nodes
// form a tree, without cycles. A primitive without POSITION throws from at().
void Grow(const tinygltf::Model& model, int node, const Matrix& parent, Bounds& bounds) {
  const tinygltf::Node& n = model.nodes.at(node);
  // A node without a 16-number matrix counts as the identity.
  Matrix local = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (n.matrix.size() == 16) std::copy(n.matrix.begin(), n.matrix.end(), local.begin());
  const Matrix world = Multiply(parent, local);
  if (n.mesh >= 0) {
    for (const auto& primitive : model.meshes.at(n.mesh).primitives) {
      const std::vector<float> p = Floats(model, primitive.attributes.at("POSITION"));
      for (size_t i = 0; i < p.size(); i += 3) {
        for (int r = 0; r < 3; ++r) {
          // Column-major order puts the translation in elements 12 to 14: a node moved by 10 along
          // x takes x = 1 to 11. Transforming every vertex, not the corners of a local box, keeps
          // the bounds tight under rotation.
          const double v = world[r] * p[i] + world[4 + r] * p[i + 1] + world[8 + r] * p[i + 2] + world[12 + r];
          bounds.min[r] = std::min(bounds.min[r], v);
          bounds.max[r] = std::max(bounds.max[r], v);
        }
      }
    }
  }
  for (int child : n.children) Grow(model, child, world, bounds);
}

}  // namespace

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Characters are replaced one for one, so "cube 1.stl" becomes "cube_1_stl".
std::string TestName(std::string text) {
  for (char& c : text) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return text;
}

// The runner is put directly before the quoted tool path, so unless empty it must end with a
// space, or the shell joins the two into one word. The exit code is -1 when the shell itself
// doesn't end normally.
ToolRun Tool(const TempDir& dir, const std::string& args, const std::string& runner) {
  const std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
  const int status = std::system((runner + Quoted(OVRA_TOOL) + " " + args + " >" + Quoted(out) + " 2>" + Quoted(err)).c_str());
  const std::string stdoutText = ReadBytes(out), stderrText = ReadBytes(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, stdoutText, stderrText};
}

// The temporary stream closes at the end of the statement, so the file can be read as soon as this
// returns. Binary mode keeps line ends as given.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Changes the first match only. When `from` doesn't occur, find gives npos and replace throws
// std::out_of_range, so a fixture edit can't silently do nothing.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

tinygltf::Model Load(const std::string& path) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string error, warning;
  const bool binary = path.size() > 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
  const bool loaded = binary ? loader.LoadBinaryFromFile(&model, &error, &warning, path)
                             : loader.LoadASCIIFromFile(&model, &error, &warning, path);
  // A failed load doesn't stop the test here; the caller still gets a model, possibly an empty
  // one.
  EXPECT_TRUE(loaded) << error;
  return model;
}

std::vector<float> Floats(const tinygltf::Model& model, int index) {
  const tinygltf::Accessor& accessor = model.accessors.at(index);
  const tinygltf::BufferView& view = model.bufferViews.at(accessor.bufferView);
  const size_t width = tinygltf::GetNumComponentsInType(accessor.type);
  // Without a byteStride the elements are packed, so the step is the element's own size. The
  // result is flat: component c of element i is at i * width + c.
  const size_t stride = view.byteStride ? view.byteStride : width * sizeof(float);
  const unsigned char* base = model.buffers.at(view.buffer).data.data() + view.byteOffset + accessor.byteOffset;
  std::vector<float> values(accessor.count * width);
  for (size_t i = 0; i < accessor.count; ++i) std::memcpy(&values[i * width], base + i * stride, width * sizeof(float));
  return values;
}

std::vector<uint32_t> Indices(const tinygltf::Model& model, int index) {
  const tinygltf::Accessor& accessor = model.accessors.at(index);
  const tinygltf::BufferView& view = model.bufferViews.at(accessor.bufferView);
  const unsigned char* base = model.buffers.at(view.buffer).data.data() + view.byteOffset + accessor.byteOffset;
  std::vector<uint32_t> values(accessor.count);
  for (size_t i = 0; i < accessor.count; ++i) {
    // Unsigned shorts are widened to 32 bits; any other component type is read as 4 bytes per
    // index.
    if (accessor.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
      uint16_t value;
      std::memcpy(&value, base + i * 2, 2);
      values[i] = value;
    } else {
      std::memcpy(&values[i], base + i * 4, 4);
    }
  }
  return values;
}

// Needs at least one vertex, as each search starts from the first value of its component. The
// comparison has no tolerance: a float converts to double exactly, so a rounded limit in the file
// fails.
void ExpectExactBounds(const tinygltf::Model& model, int position) {
  const std::vector<float> values = Floats(model, position);
  const tinygltf::Accessor& accessor = model.accessors[position];
  // ASSERT leaves the function here, before the loop could index missing limits.
  ASSERT_EQ(accessor.minValues.size(), 3u);
  ASSERT_EQ(accessor.maxValues.size(), 3u);
  for (size_t c = 0; c < 3; ++c) {
    float lo = values[c], hi = values[c];
    for (size_t i = c; i < values.size(); i += 3) lo = std::min(lo, values[i]), hi = std::max(hi, values[i]);
    EXPECT_EQ(accessor.minValues[c], lo) << "component " << c;
    EXPECT_EQ(accessor.maxValues[c], hi) << "component " << c;
  }
}

Bounds WorldBounds(const tinygltf::Model& model) {
  const double inf = std::numeric_limits<double>::infinity();
  // The box starts inside out, so the first vertex sets both limits. A scene without vertices
  // returns it that way, with min above max.
  Bounds bounds = {{inf, inf, inf}, {-inf, -inf, -inf}};
  const Matrix identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int root : model.scenes.at(0).nodes) Grow(model, root, identity, bounds);
  return bounds;
}

// The primitive must be a triangle list with a multiple of three indices. Normals stay zero, since
// only the vertices are filled in.
std::vector<Facet> Triangles(const tinygltf::Model& model, const tinygltf::Primitive& primitive) {
  const std::vector<float> positions = Floats(model, primitive.attributes.at("POSITION"));
  std::vector<uint32_t> indices;
  if (primitive.indices >= 0) {
    indices = Indices(model, primitive.indices);
  } else {
    // Without an index accessor the vertices are used in stored order, as if the indices were 0,
    // 1, 2 and so on.
    for (uint32_t i = 0; i < positions.size() / 3; ++i) indices.push_back(i);
  }
  std::vector<Facet> triangles(indices.size() / 3);
  for (size_t i = 0; i < indices.size(); ++i) {
    // Entry 7 of the index list, for example, is corner 1 of triangle 2. An index beyond the
    // positions throws from at().
    for (int c = 0; c < 3; ++c) triangles[i / 3].vertices[i % 3][c] = positions.at(indices[i] * 3 + c);
  }
  return triangles;
}

}  // namespace ovratest
