// The tool end to end: its runs, what it prints, and the files it writes read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <tiny_gltf.h>

#include "StlFixtures.h"
#include "TestSupport.h"

namespace {

using ovratest::Facet;
using ovratest::ReadBytes;
using ovratest::TempDir;

struct ToolRun {
  int exitCode;
  std::string out, err;
};

// A test name made of the letters and digits of `text`.
std::string TestName(std::string text) {
  for (char& c : text) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return text;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

ToolRun Tool(const TempDir& dir, const std::string& args) {
  const std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
  const int status = std::system((Quoted(OVRA_TOOL) + " " + args + " >" + Quoted(out) + " 2>" + Quoted(err)).c_str());
  const std::string stdoutText = ReadBytes(out), stderrText = ReadBytes(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, stdoutText, stderrText};
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

tinygltf::Model Load(const std::string& path) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string error, warning;
  const bool binary = path.size() > 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
  const bool loaded = binary ? loader.LoadBinaryFromFile(&model, &error, &warning, path)
                             : loader.LoadASCIIFromFile(&model, &error, &warning, path);
  EXPECT_TRUE(loaded) << error;
  return model;
}

// The float values of an accessor (tightly packed or strided floats).
std::vector<float> Floats(const tinygltf::Model& model, int index) {
  const tinygltf::Accessor& accessor = model.accessors.at(index);
  const tinygltf::BufferView& view = model.bufferViews.at(accessor.bufferView);
  const size_t width = tinygltf::GetNumComponentsInType(accessor.type);
  const size_t stride = view.byteStride ? view.byteStride : width * sizeof(float);
  const unsigned char* base = model.buffers.at(view.buffer).data.data() + view.byteOffset + accessor.byteOffset;
  std::vector<float> values(accessor.count * width);
  for (size_t i = 0; i < accessor.count; ++i) std::memcpy(&values[i * width], base + i * stride, width * sizeof(float));
  return values;
}

// POSITION min and max must be the exact bounds of the data.
void ExpectExactBounds(const tinygltf::Model& model, int position) {
  const std::vector<float> values = Floats(model, position);
  const tinygltf::Accessor& accessor = model.accessors[position];
  ASSERT_EQ(accessor.minValues.size(), 3u);
  ASSERT_EQ(accessor.maxValues.size(), 3u);
  for (size_t c = 0; c < 3; ++c) {
    float lo = values[c], hi = values[c];
    for (size_t i = c; i < values.size(); i += 3) lo = std::min(lo, values[i]), hi = std::max(hi, values[i]);
    EXPECT_EQ(accessor.minValues[c], lo) << "component " << c;
    EXPECT_EQ(accessor.maxValues[c], hi) << "component " << c;
  }
}

// --- sample ---------------------------------------------------------------

class Sample : public ::testing::TestWithParam<std::string> {};

TEST_P(Sample, WritesTheAssemblyAndPrintsItsHeader) {
  TempDir dir;
  const std::string out = dir / ("assembly." + GetParam());
  const ToolRun run = Tool(dir, "sample " + Quoted(out));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const char* entry : {"MODIFICATION_DATE: ", "FILE_NAME: assembly.", "DOCUMENT_TYPE: Part", "VERSION: ", "UNITS: "})
    EXPECT_NE(run.out.find(entry), std::string::npos) << entry << " missing in\n" << run.out;

  const tinygltf::Model model = Load(out);
  ASSERT_EQ(model.scenes.size(), 1u);
  ASSERT_EQ(model.scenes[0].nodes.size(), 1u);
  EXPECT_EQ(model.nodes.size(), 17u);  // root, plate, cover, shaft, datum, four bolts of three nodes
  EXPECT_EQ(model.meshes.size(), 5u);
  ASSERT_EQ(model.images.size(), 1u);
  EXPECT_EQ(model.images[0].width, 128);  // decoded from the PNG the module wrote
  EXPECT_EQ(model.cameras.size(), 1u);

  int bolts = 0, blended = 0, cameraNodes = 0;
  for (const auto& node : model.nodes) {
    bolts += node.name == "bolt";
    cameraNodes += node.camera == 0 && node.mesh == -1 && node.children.empty();
    if (node.name == "bolt") {
      EXPECT_EQ(node.matrix.size(), 16u);
      EXPECT_EQ(node.children.size(), 2u);
      ASSERT_TRUE(node.extras.Has("partNumber"));
      EXPECT_EQ(node.extras.Get("partNumber").Get<std::string>().rfind("ISO4017-M8x25-", 0), 0u);
    }
  }
  EXPECT_EQ(bolts, 4);
  EXPECT_EQ(cameraNodes, 1);
  for (const auto& material : model.materials) blended += material.alphaMode == "BLEND";
  EXPECT_EQ(blended, 1);
  for (const auto& mesh : model.meshes) {
    const auto& primitive = mesh.primitives.at(0);
    EXPECT_GE(primitive.indices, 0) << mesh.name;
    EXPECT_EQ(primitive.attributes.count("NORMAL"), 1u) << mesh.name;
    ExpectExactBounds(model, primitive.attributes.at("POSITION"));
  }
}

INSTANTIATE_TEST_SUITE_P(BothForms, Sample, ::testing::Values("glb", "gltf"));

// --- convert --------------------------------------------------------------

struct Fixture {
  const char* name;
  std::string bytes;
  std::vector<Facet> facets;
  const char* form;
};

void PrintTo(const Fixture& fixture, std::ostream* os) { *os << fixture.name; }

std::vector<Fixture> Fixtures() {
  const auto cube = ovratest::Cube(2.5f), tetra = ovratest::Tetrahedron(), sphere = ovratest::Sphere(6, 10);
  return {
      {"ascii-normals", ovratest::AsciiStl(cube, true), cube, "ASCII"},
      {"ascii-zero-normals", ovratest::AsciiStl(tetra, false), tetra, "ASCII"},
      {"binary-normals", ovratest::BinaryStl(sphere, true), sphere, "binary"},
      {"binary-zero-normals", ovratest::BinaryStl(tetra, false), tetra, "binary"},
      // Binary files often begin with "solid" too; content and size tell them apart.
      {"binary-solid-header", ovratest::BinaryStl(cube, true, "solid cube"), cube, "binary"},
  };
}

class Convert : public ::testing::TestWithParam<std::tuple<Fixture, std::string>> {};

TEST_P(Convert, KeepsEveryTriangleWithUnitFacetNormals) {
  const auto& [fixture, extension] = GetParam();
  TempDir dir;
  const std::string in = dir / (std::string(fixture.name) + ".stl"), out = dir / ("out." + extension);
  Write(in, fixture.bytes);
  const ToolRun run = Tool(dir, "convert " + Quoted(in) + " " + Quoted(out));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find(std::string(fixture.form) + " STL, " + std::to_string(fixture.facets.size()) + " triangles"),
            std::string::npos) << run.out;

  const tinygltf::Model model = Load(out);
  ASSERT_EQ(model.nodes.size(), 1u);
  EXPECT_EQ(model.nodes[0].name, fixture.name);
  ASSERT_EQ(model.meshes.size(), 1u);
  const auto& primitive = model.meshes[0].primitives.at(0);
  ExpectExactBounds(model, primitive.attributes.at("POSITION"));
  const std::vector<float> positions = Floats(model, primitive.attributes.at("POSITION"));
  const std::vector<float> normals = Floats(model, primitive.attributes.at("NORMAL"));
  ASSERT_EQ(positions.size(), fixture.facets.size() * 9);
  for (size_t f = 0; f < fixture.facets.size(); ++f) {
    for (size_t k = 0; k < 3; ++k) {
      for (size_t c = 0; c < 3; ++c) {
        const size_t at = (f * 3 + k) * 3 + c;
        ASSERT_EQ(positions[at], fixture.facets[f].vertices[k][c]) << "facet " << f;
        // Given normals are kept, zero ones recomputed from the winding.
        ASSERT_NEAR(normals[at], fixture.facets[f].normal[c], 1e-6) << "facet " << f;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothForms, Convert,
                         ::testing::Combine(::testing::ValuesIn(Fixtures()), ::testing::Values("glb", "gltf")),
                         [](const auto& info) {
                           return TestName(std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param));
                         });

TEST(ConvertEmptySolid, GivesANamedNodeWithoutMesh) {
  TempDir dir;
  Write(dir / "nothing.stl", "solid nothing\nendsolid nothing\n");
  const ToolRun run = Tool(dir, "convert " + Quoted(dir / "nothing.stl") + " " + Quoted(dir / "nothing.glb"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const tinygltf::Model model = Load(dir / "nothing.glb");
  ASSERT_EQ(model.nodes.size(), 1u);
  EXPECT_EQ(model.nodes[0].name, "nothing");
  EXPECT_TRUE(model.meshes.empty());
}

// --- refusals -------------------------------------------------------------

struct Broken {
  const char* name;
  std::string bytes;
  const char* message;  // the place and reason the error line must hold
};

void PrintTo(const Broken& broken, std::ostream* os) { *os << broken.name; }

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

std::vector<Broken> BrokenFiles() {
  const auto cube = ovratest::Cube(1);
  const std::string ascii = ovratest::AsciiStl(cube, true), binary = ovratest::BinaryStl(cube, true);
  std::string nan = binary, miscounted = binary;
  const float bad = std::nanf("");
  std::memcpy(&nan[84 + 2 * 50 + 12 + 4], &bad, 4);  // triangle 3, vertex 1, y
  miscounted[80] = 11;
  std::string infinite = ascii;
  infinite = Replace(infinite, "vertex 1 0 1", "vertex 1 inf 1");
  return {
      {"empty", "", "empty.stl: empty file"},
      {"truncated", binary.substr(0, binary.size() - 30), "truncated.stl: triangle 12 (byte 634): truncated binary STL"},
      {"miscounted", miscounted, "miscounted.stl: byte 80: triangle count does not match the file size"},
      {"broken-number", Replace(ascii, "vertex 1 0 1", "vertex 1 0.5.1 1"), "broken-number.stl: line 5: broken number \"0.5.1\""},
      {"no-endloop", Replace(ascii, "endloop", "endfacet"), "no-endloop.stl: line 7: expected \"endloop\", found \"endfacet\""},
      {"cut-ascii", ascii.substr(0, ascii.size() / 2), "cut-ascii.stl: line 44: unexpected end of file"},
      {"nan", nan, "nan.stl: triangle 3 (byte 184): vertex 1 has a NaN coordinate"},
      {"infinite", infinite, "infinite.stl: line 5: vertex 2 has an infinite coordinate"},
      {"text", "Just some notes,\nnot a model.\n", "text.stl: not an STL file"},
      {"short-binary", std::string("\x89PNG\r\n\x1a\n", 8), "short-binary.stl: not an STL file"},
  };
}

class Refuses : public ::testing::TestWithParam<Broken> {};

TEST_P(Refuses, MalformedStlWithOneLineAndNoOutput) {
  const Broken& broken = GetParam();
  TempDir dir;
  const std::string in = dir / (std::string(broken.name) + ".stl");
  Write(in, broken.bytes);
  const ToolRun run = Tool(dir, "convert " + Quoted(in) + " " + Quoted(dir / "out.glb"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(broken.message), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(ovratest::ListDir(dir.path()), std::vector<std::string>{in.substr(in.rfind('/') + 1)});
}

INSTANTIATE_TEST_SUITE_P(Table, Refuses, ::testing::ValuesIn(BrokenFiles()),
                         [](const auto& info) { return TestName(info.param.name); });

TEST(Usage, WrongArgumentsAndOutputNamesAreRefusedBeforeAnyWrite) {
  TempDir dir;
  Write(dir / "cube.stl", ovratest::AsciiStl(ovratest::Cube(1), true));
  const struct {
    std::string args;
    int exitCode;
    const char* message;
  } cases[] = {
      {"", 2, "usage: ovra-gltf sample"},
      {"convert " + Quoted(dir / "cube.stl"), 2, "usage:"},
      {"sample " + Quoted(dir / "out.obj"), 1, "out.obj: the output's name must end in .glb or .gltf"},
      {"convert " + Quoted(dir / "missing.stl") + " " + Quoted(dir / "out.glb"), 1, "missing.stl: cannot open the file"},
      {"sample " + Quoted(dir / "no-such-folder/out.glb"), 1, "out.glb: not written"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Tool(dir, c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
  }
  EXPECT_EQ(ovratest::ListDir(dir.path()), std::vector<std::string>{"cube.stl"});
}

}  // namespace
