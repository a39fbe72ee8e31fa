// `convert` of single STL files, read back from the written glTF.
#include <algorithm>
#include <cmath>
#include <map>

#include "ToolSupport.h"

namespace ovratest {
namespace {

// --- what every conversion keeps ---------------------------------------------

struct Fixture {
  // Also the stem of the input file, and so the name the written node must have.
  const char* name;
  std::string bytes;
  std::vector<Facet> facets;  // with the normal the file means
  // The word that the verbose output puts before "STL" for this file.
  const char* form;
};

// GoogleTest finds this by argument-dependent lookup and prints the short name instead of dumping
// the struct's contents.
void PrintTo(const Fixture& fixture, std::ostream* os) { *os << fixture.name; }

// A tetrahedron whose first facet is wound against the normal the file gives.
std::vector<Facet> MisWound() {
  // Swapping two corners reverses the winding while the stored normal stays outward, so the two
  // disagree in this facet alone.
  std::vector<Facet> facets = Tetrahedron();
  std::swap(facets[0].vertices[1], facets[0].vertices[2]);
  return facets;
}

std::vector<Fixture> Fixtures() {
  const auto cube = Cube(2.5f), tetra = Tetrahedron(), sphere = Sphere(6, 10), turned = MisWound();
  // Several rows below edit this text by exact pieces such as "vertex 0 0 2.5". They depend on the
  // cube's size of 2.5, so a change of size must be carried into them.
  const std::string ascii = AsciiStl(cube, true);
  // Each row pairs the file's bytes with the facets that must come out. The underflow rows still
  // expect the plain cube, because 1e-50 is smaller than the least positive float, about 1.4e-45,
  // and reads as zero.
  return {
      {"ascii-normals", ascii, cube, "ASCII"},
      {"ascii-zero-normals", AsciiStl(tetra, false), tetra, "ASCII"},
      {"binary-normals", BinaryStl(sphere, true), sphere, "binary"},
      {"binary-zero-normals", BinaryStl(tetra, false), tetra, "binary"},
      {"mis-wound", BinaryStl(turned, true), turned, "binary"},
      // Binary files often begin with "solid" too; the size tells them apart.
      {"binary-solid-header", BinaryStl(cube, true, "solid cube"), cube, "binary"},
      // What real exports hold.
      {"byte-order-mark", "\xEF\xBB\xBF" + ascii, cube, "ASCII"},
      {"no-endsolid", ascii.substr(0, ascii.rfind("endsolid")), cube, "ASCII"},
      {"text-after-endsolid", ascii + "exported by a CAD program\n\x01\x02 end\n", cube, "ASCII"},
      {"underflow", Replace(ascii, "facet normal 0 0 1", "facet normal 1e-50 0 1"), cube, "ASCII"},
      // In a position the value itself shows: the nearest float, zero here.
      {"underflow-vertex", Replace(ascii, "vertex 0 0 2.5", "vertex 1e-50 0 2.5"), cube, "ASCII"},
      {"capitals", Replace(Replace(ascii, "facet", "FACET"), "vertex", "Vertex"), cube, "ASCII"},
  };
}

// Every triangle of the file comes out once, wound so that its normal is the
// one the file meant.
void ExpectSameTriangles(const std::vector<Facet>& written, const std::vector<Facet>& facets) {
  using Corners = std::array<std::array<float, 3>, 3>;
  // Sorting the corners drops their order, so a triangle is found whichever corner it starts with
  // and even if it was turned; the winding is checked apart. No two facets may share all three
  // corners, or the later would replace the earlier here.
  std::map<Corners, std::array<float, 3>> wanted;  // corners in sorted order -> normal
  for (const Facet& facet : facets) {
    Corners key = facet.vertices;
    std::sort(key.begin(), key.end());
    wanted[key] = facet.normal;
  }
  // Equal counts, together with the erase below, make the match one to one: nothing missing and
  // nothing doubled.
  ASSERT_EQ(written.size(), facets.size());
  for (const Facet& triangle : written) {
    Corners key = triangle.vertices;
    std::sort(key.begin(), key.end());
    const auto found = wanted.find(key);
    ASSERT_NE(found, wanted.end()) << "a triangle the file does not hold";
    const auto& v = triangle.vertices;
    // The cross product of the two edges from the first corner gives the direction of the winding.
    // It is not scaled to unit length, as only the sign of its product with the normal counts.
    const float a[3] = {v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]};
    const float b[3] = {v[2][0] - v[0][0], v[2][1] - v[0][1], v[2][2] - v[0][2]};
    const float cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const auto& n = found->second;
    // Strictly greater, so a triangle without area fails as well.
    EXPECT_GT(cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2], 0) << "wound against its normal";
    // A second copy of the same triangle then finds no entry and fails.
    wanted.erase(found);
  }
}

struct Mode {
  const char* name;
  // Goes into the command line as it stands. Empty means the default, welded form, and the test
  // tells the two modes apart by that.
  const char* option;
};

// Parameters in order: the input file, the mode, and the extension that selects the output form.
class Convert : public ::testing::TestWithParam<std::tuple<Fixture, Mode, std::string>> {};

// The checks common to both modes come first: the report, the single named node and the exact
// bounds. Welded output is then compared as a set of triangles, unwelded output value by value in
// file order.
TEST_P(Convert, KeepsEveryTriangleWoundAsItsNormalSays) {
  const auto& [fixture, mode, extension] = GetParam();
  TempDir dir;
  const std::string in = dir / (std::string(fixture.name) + ".stl"), out = dir / ("out." + extension);
  Write(in, fixture.bytes);
  // An empty option only leaves two blanks in a row, which the shell takes as one separator.
  const ToolRun run = Tool(dir, "convert -v " + std::string(mode.option) + " " + Quoted(in) + " " + Quoted(out));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find(std::string(fixture.form) + " STL, " + std::to_string(fixture.facets.size()) + " triangles"),
            std::string::npos) << run.out;

  const tinygltf::Model model = Load(out);
  // A file with one solid gives one node, not a root with a child, and its name comes from the
  // file, not from the solid.
  ASSERT_EQ(model.nodes.size(), 1u);
  EXPECT_EQ(model.nodes[0].name, fixture.name);
  ASSERT_EQ(model.meshes.size(), 1u);
  const auto& primitive = model.meshes[0].primitives.at(0);
  ExpectExactBounds(model, primitive.attributes.at("POSITION"));
  // Welded output has indices and no normals; the other mode has a normal per corner and no
  // indices. An absent index accessor reads as -1.
  const bool welded = *mode.option == '\0';
  EXPECT_EQ(primitive.attributes.count("NORMAL"), welded ? 0u : 1u);
  EXPECT_EQ(primitive.indices >= 0, welded);
  if (welded) {
    // For the mis-wound file this passes only if the tool turned the first triangle to agree with
    // its normal.
    ExpectSameTriangles(Triangles(model, primitive), fixture.facets);
    return;
  }
  // Unwelded: the file's order and winding, with unit normals (zero ones
  // recomputed from the winding).
  const std::vector<float> positions = Floats(model, primitive.attributes.at("POSITION"));
  const std::vector<float> normals = Floats(model, primitive.attributes.at("NORMAL"));
  // Three corners of three coordinates make 9 floats per facet. The loops below index by this, so
  // the count must hold before they run.
  ASSERT_EQ(positions.size(), fixture.facets.size() * 9);
  for (size_t f = 0; f < fixture.facets.size(); ++f) {
    for (size_t k = 0; k < 3; ++k) {
      for (size_t c = 0; c < 3; ++c) {
        // Facet 2, corner 1, axis 2 is value (2 * 3 + 1) * 3 + 2 = 23.
        const size_t at = (f * 3 + k) * 3 + c;
        ASSERT_EQ(positions[at], fixture.facets[f].vertices[k][c]) << "facet " << f;
        // In the mis-wound file the first facet's normal and winding contradict each other, so
        // there only the positions are compared.
        if (std::string(fixture.name) != "mis-wound") {
          // Normals may have been through text or been computed from the corners, so they get a
          // tolerance, whereas positions must match exactly.
          ASSERT_NEAR(normals[at], fixture.facets[f].normal[c], 1e-6) << "facet " << f;
        }
      }
    }
  }
}

// 12 files, 2 modes and 2 output forms make 48 cases.
INSTANTIATE_TEST_SUITE_P(Fixtures, Convert,
                         ::testing::Combine(::testing::ValuesIn(Fixtures()),
                                            ::testing::Values(Mode{"welded", ""}, Mode{"normals", "--normals"}),
                                            ::testing::Values("glb", "gltf")),
                         [](const auto& info) {
                           // GoogleTest accepts no hyphens in a test name, so TestName drops them:
                           // "ascii-normals" with "welded" and "glb" becomes
                           // "asciinormalsweldedglb". The names must still differ after that.
                           return TestName(std::string(std::get<0>(info.param).name) + "_" +
                                           std::get<1>(info.param).name + "_" + std::get<2>(info.param));
                         });

// --- welding ---------------------------------------------------------------

TEST(Weld, CubeHasEightPositionsAndShortIndices) {
  TempDir dir;
  Write(dir / "cube.stl", BinaryStl(Cube(1), true));
  const ToolRun run = Tool(dir, "convert -v " + Quoted(dir / "cube.stl") + " " + Quoted(dir / "cube.glb"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The 12 * 3 = 36 corners of the triangles fall on only 8 distinct points, so the index count
  // below stays 36 while the position count drops to 8.
  EXPECT_NE(run.out.find("12 triangles, 8 positions"), std::string::npos) << run.out;
  const tinygltf::Model model = Load(dir / "cube.glb");
  const auto& primitive = model.meshes.at(0).primitives.at(0);
  EXPECT_EQ(model.accessors.at(primitive.attributes.at("POSITION")).count, 8u);
  const tinygltf::Accessor& indices = model.accessors.at(primitive.indices);
  EXPECT_EQ(indices.count, 36u);
  EXPECT_EQ(indices.componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
}

TEST(Weld, ReportsTheTurnedTriangle) {
  TempDir dir;
  // Turning a facet only reorders its corners, so the tetrahedron still has 4 positions.
  Write(dir / "turned.stl", AsciiStl(MisWound(), true));
  const ToolRun run = Tool(dir, "convert -v " + Quoted(dir / "turned.stl") + " " + Quoted(dir / "turned.glb"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("4 positions, 1 turned"), std::string::npos) << run.out;
}

// Past 65535 positions the indices take 32 bits.
TEST(Weld, ManyPositionsTakeLongIndices) {
  TempDir dir;
  // This makes 2 * 400 * 199 = 159200 triangles. A closed surface of that many has 159200 / 2 + 2
  // = 79602 corners, well past the 65535 that short indices serve.
  Write(dir / "sphere.stl", BinaryStl(Sphere(200, 400), true));
  const ToolRun run = Tool(dir, "convert " + Quoted(dir / "sphere.stl") + " " + Quoted(dir / "sphere.glb"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const tinygltf::Model model = Load(dir / "sphere.glb");
  const auto& primitive = model.meshes.at(0).primitives.at(0);
  EXPECT_GT(model.accessors.at(primitive.attributes.at("POSITION")).count, 65535u);
  EXPECT_EQ(model.accessors.at(primitive.indices).componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
  // The same call gives the same floats again, which the exact comparison of corners relies on.
  ExpectSameTriangles(Triangles(model, primitive), Sphere(200, 400));
}

// --- size and orientation ----------------------------------------------------

struct Placement {
  const char* args;
  double metres;  // per unit of the file
  // True when the file's Z axis points up, which is also what the tool assumes without --up.
  bool zUp;
};

// The quotes keep the case with no arguments visible in the output.
void PrintTo(const Placement& placement, std::ostream* os) { *os << '"' << placement.args << '"'; }

class Units : public ::testing::TestWithParam<Placement> {};

// A box 1 x 2 x 3 units from the origin arrives in metres with Y up.
TEST_P(Units, WorldBoundsAreMetresWithYUp) {
  const Placement& placement = GetParam();
  // Three unequal sides make a swapped or mirrored axis show in the bounds. The cube's normals
  // stay right, because stretching a box along its axes does not tilt its faces.
  std::vector<Facet> box = Cube(1);
  for (Facet& facet : box)
    for (auto& vertex : facet.vertices) vertex = {vertex[0], vertex[1] * 2, vertex[2] * 3};
  TempDir dir;
  Write(dir / "box.stl", BinaryStl(box, true));
  // The second pass writes over the box.glb of the first, so the tool must also accept an output
  // file that exists.
  for (const char* form : {"", "--normals"}) {
    const ToolRun run = Tool(dir, "convert " + std::string(placement.args) + " " + form + " " +
                                      Quoted(dir / "box.stl") + " " + Quoted(dir / "box.glb"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const tinygltf::Model model = Load(dir / "box.glb");
    const Bounds bounds = WorldBounds(model);
    const double s = placement.metres;
    // With Z up, a point (x, y, z) of the file arrives as (x, z, -y). The depth 0 to 2 thus
    // becomes -2 to 0 on Z, and the height 3 goes to Y. In inches the box runs from (0, 0,
    // -0.0508) to (0.0254, 0.0762, 0).
    const std::array<double, 3> min = {0, 0, placement.zUp ? -2 * s : 0};
    const std::array<double, 3> max = {s, placement.zUp ? 3 * s : 2 * s, placement.zUp ? 0 : 3 * s};
    for (int c = 0; c < 3; ++c) {
      // The tolerance shrinks with the unit, so it is a millionth of a file unit in every case; a
      // fixed one would be looser for millimetres than for metres.
      EXPECT_NEAR(bounds.min[c], min[c], 1e-6 * s) << "axis " << c << " " << form;
      EXPECT_NEAR(bounds.max[c], max[c], 1e-6 * s) << "axis " << c << " " << form;
    }
    // The vertex data stays exactly as read: the unit and axis live in the root's matrix.
    const auto& position = model.accessors.at(model.meshes.at(0).primitives.at(0).attributes.at("POSITION"));
    EXPECT_EQ(position.maxValues, (std::vector<double>{1, 2, 3}));
  }
}

// No arguments must mean the same as millimetres with Z up. The last row gives the options in the
// other order, which must not matter.
INSTANTIATE_TEST_SUITE_P(Table, Units,
                         ::testing::Values(Placement{"", 0.001, true}, Placement{"--unit mm", 0.001, true},
                                           Placement{"--unit cm", 0.01, true}, Placement{"--unit m", 1, true},
                                           Placement{"--unit in", 0.0254, true}, Placement{"--up y", 0.001, false},
                                           Placement{"--unit m --up y", 1, false},
                                           Placement{"--up z --unit in", 0.0254, true}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// --- solids ------------------------------------------------------------------

TEST(Solids, EachBecomesANamedChildOfTheFileRoot) {
  TempDir dir;
  const std::string left = AsciiStl(Cube(1), true, "left block");
  // The first solid lacks its "endsolid": the next "solid" ends it.
  Write(dir / "pair.stl", left.substr(0, left.rfind("endsolid")) + AsciiStl(Tetrahedron(), false, "right") +
                              "solid empty\nendsolid empty\n");
  for (const char* form : {"", "--normals"}) {
    const ToolRun run = Tool(dir, "convert -v " + std::string(form) + " " + Quoted(dir / "pair.stl") + " " +
                                      Quoted(dir / "pair.gltf"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // 12 triangles of the cube, 4 of the tetrahedron and none of the empty solid; the empty one
    // still counts as a solid and as a part.
    EXPECT_NE(run.out.find("16 triangles in 3 solids"), std::string::npos) << run.out;
    // The first line is compared whole, in both modes; the verbose details are only searched for.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "converted " + (dir / "pair.stl") + " -> " + (dir / "pair.gltf") + " (16 triangles, 3 parts)");
    const tinygltf::Model model = Load(dir / "pair.gltf");
    ASSERT_EQ(model.scenes.at(0).nodes.size(), 1u);
    const tinygltf::Node& root = model.nodes.at(model.scenes[0].nodes[0]);
    EXPECT_EQ(root.name, "pair");
    // The root carries only the matrix for unit and axis, and the solids below it inherit that
    // through the node tree.
    EXPECT_EQ(root.mesh, -1);
    EXPECT_EQ(root.matrix.size(), 16u);
    ASSERT_EQ(root.children.size(), 3u);
    // Every primitive's positions in one view, its indices in another: records stay few beside the triangles.
    EXPECT_EQ(model.bufferViews.size(), std::string(form).empty() ? 2u : 1u) << form;
    // In the order of the solids in the file, which the children must follow.
    const size_t triangles[3] = {12, 4, 0};
    const char* names[3] = {"left block", "right", "empty"};
    for (int i = 0; i < 3; ++i) {
      const tinygltf::Node& child = model.nodes.at(root.children[i]);
      EXPECT_EQ(child.name, names[i]);
      // A solid without triangles keeps its node, name and place among the children but gets no
      // mesh, as a glTF accessor cannot have zero elements.
      if (triangles[i] == 0) {
        EXPECT_EQ(child.mesh, -1);
        continue;
      }
      const auto& primitive = model.meshes.at(child.mesh).primitives.at(0);
      ExpectExactBounds(model, primitive.attributes.at("POSITION"));
      EXPECT_EQ(Triangles(model, primitive).size(), triangles[i]) << names[i];
    }
  }
}

// Names are kept as valid UTF-8; bytes that are not are read as Latin-1, in
// the file's name as in its solids', so that no letter is lost.
TEST(Solids, NamesAreUtf8AndOtherBytesLatin1) {
  TempDir dir;
  const std::string stem = "Geh\xE4use";
  // Two solids are needed here: with a single one the node would carry the file's name and the
  // solid's name would not be seen.
  Write(dir / (stem + ".stl"),
        AsciiStl(Cube(1), true, "M\xFCller") + AsciiStl(Tetrahedron(), true, "Gr\xC3\xBC\xC3\x9F"));
  const ToolRun run = Tool(dir, "convert " + Quoted(dir / (stem + ".stl")) + " " + Quoted(dir / "out.gltf"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const tinygltf::Model model = Load(dir / "out.gltf");
  const tinygltf::Node& root = model.nodes.at(model.scenes.at(0).nodes.at(0));
  EXPECT_EQ(root.name, "Geh\u00e4use");
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(model.nodes.at(root.children[0]).name, "M\u00fcller");
  // The encoding is decided for each name by itself: this one is valid UTF-8 and stays, though its
  // neighbour was read as Latin-1.
  EXPECT_EQ(model.nodes.at(root.children[1]).name, "Gr\u00fc\u00df");
}

// Past 10^4 solids, each thousand in file order becomes one node, with a warning.
struct ManySolids {
  size_t solids;
  std::vector<std::string> children;  // the first and the last
  // How many nodes the root must have, whether they are solids or groups.
  size_t childCount;
  // Whether the error output must hold the warning about merging.
  bool merged;
};

void PrintTo(const ManySolids& many, std::ostream* os) { *os << many.solids << " solids"; }

class ManySolidsTest : public ::testing::TestWithParam<ManySolids> {};

TEST_P(ManySolidsTest, BecomeOneNodeEachUpToTenThousandThenOneEachThousand) {
  const ManySolids& many = GetParam();
  TempDir dir;
  std::string text;
  // One facet serves for all solids. The shift below adds up from pass to pass, so solid "s3" lies
  // 3 units along X from where the facet began.
  std::vector<Facet> facet = {Tetrahedron().front()};
  for (size_t i = 0; i < many.solids; ++i) {
    for (auto& vertex : facet[0].vertices) vertex[0] += 1.0f;  // no two alike, so nothing welds across solids
    text += AsciiStl(facet, true, "s" + std::to_string(i + 1));
  }
  Write(dir / "many.stl", text);
  const ToolRun run = Tool(dir, "convert " + Quoted(dir / "many.stl") + " " + Quoted(dir / "many.glb"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Compared both ways: the warning must appear past the limit and must be absent at exactly
  // 10000.
  EXPECT_EQ(run.err.find("merged") != std::string::npos, many.merged) << run.err;
  const tinygltf::Model model = Load(dir / "many.glb");
  const tinygltf::Node& root = model.nodes.at(model.scenes.at(0).nodes.at(0));
  ASSERT_EQ(root.children.size(), many.childCount);
  EXPECT_EQ(model.nodes.at(root.children.front()).name, many.children.front());
  EXPECT_EQ(model.nodes.at(root.children.back()).name, many.children.back());
  // One view for positions and one for indices, however many nodes there are.
  EXPECT_EQ(model.bufferViews.size(), 2u);
  size_t triangles = 0;
  for (int child : root.children) {
    const auto& primitive = model.meshes.at(model.nodes.at(child).mesh).primitives.at(0);
    ExpectExactBounds(model, primitive.attributes.at("POSITION"));
    triangles += Triangles(model, primitive).size();
  }
  // Each solid holds one triangle, so the sum shows that merging neither lost nor doubled any.
  EXPECT_EQ(triangles, many.solids);
}

// The two rows lie on either side of the limit. 10001 solids make ten groups of a thousand and an
// eleventh with the one left over. A group is named by the file's stem and its first and last
// solid, counted from 1.
INSTANTIATE_TEST_SUITE_P(Table, ManySolidsTest,
                         ::testing::Values(ManySolids{10000, {"s1", "s10000"}, 10000, false},
                                           ManySolids{10001, {"many-1-1000", "many-10001-10001"}, 11, true}),
                         [](const auto& info) { return "solids" + std::to_string(info.param.solids); });

TEST(Solids, AnEmptyFileGivesANamedNodeWithoutMesh) {
  TempDir dir;
  Write(dir / "nothing.stl", "solid nothing\nendsolid nothing\n");
  const ToolRun run = Tool(dir, "convert " + Quoted(dir / "nothing.stl") + " " + Quoted(dir / "nothing.glb"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const tinygltf::Model model = Load(dir / "nothing.glb");
  // Like any file with one solid, it gives a single node under the file's name. With nothing to
  // store, the model has no buffer at all.
  ASSERT_EQ(model.nodes.size(), 1u);
  EXPECT_EQ(model.nodes[0].name, "nothing");
  EXPECT_TRUE(model.meshes.empty());
  EXPECT_TRUE(model.buffers.empty());
}

// --- padded binary files --------------------------------------------------------

// Up to 49 bytes after the last triangle that the count accounts for are some
// exporters' padding: read with a warning, into the same model as unpadded.
TEST(BinaryPadding, IsReadWithAWarningUpToOneTriangleShort) {
  TempDir dir;
  // The header begins with "solid", so the padded files must also still be recognised as binary
  // although their size no longer fits the count exactly.
  const std::string binary = BinaryStl(Cube(1), true, "solid cube");
  Write(dir / "exact.stl", binary);
  ASSERT_EQ(Tool(dir, "convert " + Quoted(dir / "exact.stl") + " " + Quoted(dir / "exact.glb")).exitCode, 0);
  const tinygltf::Model exact = Load(dir / "exact.glb");
  // One byte tests the singular in the message, and 49 is the most that is still less than a
  // 50-byte triangle record.
  for (const size_t padding : {size_t(1), size_t(2), size_t(49)}) {
    const std::string in = dir / ("padded" + std::to_string(padding) + ".stl");
    const std::string out = dir / ("padded" + std::to_string(padding) + ".glb");
    Write(in, binary + std::string(padding, '\0'));
    const ToolRun run = Tool(dir, "convert " + Quoted(in) + " " + Quoted(out));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The whole error output is compared, so nothing besides this one warning may be printed.
    EXPECT_EQ(run.err, "ovra-gltf: warning: " + in + ": " + std::to_string(padding) + (padding == 1 ? " byte" : " bytes") +
                           " after the last of the 12 triangles the header announces, ignored\n");
    const tinygltf::Model padded = Load(out);
    EXPECT_EQ(padded.buffers.at(0).data, exact.buffers.at(0).data) << padding;
    // With -q the same file is converted without the warning.
    EXPECT_EQ(Tool(dir, "convert -q " + Quoted(in) + " " + Quoted(out)).err, "");
  }
  // A whole triangle's worth more is no padding.
  Write(dir / "fifty.stl", binary + std::string(50, '\0'));
  // The cube takes 84 + 12 * 50 = 684 bytes. With 50 more the file has room for 13 triangles while
  // the header says 12, so it is refused; byte 80 is where the count stands.
  const ToolRun fifty = Tool(dir, "convert " + Quoted(dir / "fifty.stl") + " " + Quoted(dir / "fifty.glb"));
  EXPECT_EQ(fifty.exitCode, 1);
  EXPECT_NE(fifty.err.find("byte 80: triangle count does not match the file size"), std::string::npos) << fifty.err;
}

// --- refusals ----------------------------------------------------------------

struct Broken {
  // Also the stem of the input file, which is why the expected messages begin with it.
  const char* name;
  std::string bytes;
  std::string message;  // the place and reason the error line must hold
};

void PrintTo(const Broken& broken, std::ostream* os) { *os << broken.name; }

std::string LineOf(const std::string& text, size_t at) {
  return "line " + std::to_string(std::count(text.begin(), text.begin() + at, '\n') + 1);
}

std::vector<Broken> BrokenFiles() {
  const auto cube = Cube(1);
  const std::string ascii = AsciiStl(cube, true), binary = BinaryStl(cube, true);
  std::string nan = binary, miscounted = binary;
  const float bad = std::nanf("");
  // The header and count take 80 + 4 bytes and two triangles 100 more, so the third begins at 184,
  // the byte the message names. Another 12 skip its normal and 4 the x coordinate, which puts the
  // value at byte 200.
  std::memcpy(&nan[84 + 2 * 50 + 12 + 4], &bad, 4);  // triangle 3, vertex 1, y
  // The lowest byte of the little-endian count turns 12 into 11. The file is then a whole triangle
  // too long, which is more than padding may be.
  miscounted[80] = 11;
  std::string solidMiscounted = BinaryStl(cube, true, "solid cube");
  solidMiscounted[80] = 11;
  const std::string facetAfter = ascii + "facet normal 0 0 1\n";
  // Cuts just before the first "endloop" in the second half of the text, so a vertex line comes
  // last. The error is expected on the line of the last character that is no blank or line break,
  // hence the search from the end below.
  const std::string cut = ascii.substr(0, ascii.find("endloop", ascii.size() / 2));
  // The truncated file keeps 684 - 30 = 654 bytes: triangle 12 starts at 84 + 11 * 50 = 634 and
  // has only 20 of its 50. The value 1e50 is beyond the largest float, about 3.4e38, and is
  // refused as a number, while "inf" is read and then refused as a coordinate.
  return {
      {"empty", "", "empty.stl: empty file"},
      {"truncated", binary.substr(0, binary.size() - 30), "truncated.stl: triangle 12 (byte 634): truncated binary STL"},
      {"miscounted", miscounted, "miscounted.stl: byte 80: triangle count does not match the file size"},
      {"broken-number", Replace(ascii, "vertex 1 0 1", "vertex 1 0.5.1 1"), "broken-number.stl: line 5: broken number \"0.5.1\""},
      {"no-endloop", Replace(ascii, "endloop", "endfacet"), "no-endloop.stl: line 7: expected \"endloop\", found \"endfacet\""},
      {"cut-ascii", cut, "cut-ascii.stl: " + LineOf(cut, cut.find_last_not_of(" \n")) + ": unexpected end of file, expected \"endloop\""},
      // One stray control byte leaves the file text: its error names the line.
      {"control-byte", Replace(ascii, "outer loop", "outer\x01loop"),
       "control-byte.stl: line 3: expected \"outer\", found \"outer?loop\""},
      {"nan", nan, "nan.stl: triangle 3 (byte 184): vertex 1 has a NaN coordinate"},
      {"infinite", Replace(ascii, "vertex 1 0 1", "vertex 1 inf 1"), "infinite.stl: line 5: vertex 2 has an infinite coordinate"},
      {"overflow", Replace(ascii, "vertex 1 0 1", "vertex 1 1e50 1"), "overflow.stl: line 5: number out of range \"1e50\""},
      {"facet-after-endsolid", facetAfter,
       "facet-after-endsolid.stl: " + LineOf(facetAfter, ascii.size()) + ": \"facet\" after \"endsolid\""},
      {"text", "Just some notes,\nnot a model.\n", "text.stl: not an STL file"},
      {"short-binary", std::string("\x89PNG\r\n\x1a\n", 8), "short-binary.stl: not an STL file"},
      // A binary header that begins with "solid" and a count that does not fit.
      {"solid-header-miscounted", solidMiscounted, "solid-header-miscounted.stl: byte 80: triangle count does not match"},
  };
}

class Refuses : public ::testing::TestWithParam<Broken> {};

// Any failure must look the same to a caller: exit code 1, nothing on standard output and a single
// line of error.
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
  // The folder may hold nothing but the input, so neither an output nor a partly written file is
  // left behind. The listing has bare names, so the folder is cut from the path at the last slash.
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{in.substr(in.rfind('/') + 1)});
}

INSTANTIATE_TEST_SUITE_P(Table, Refuses, ::testing::ValuesIn(BrokenFiles()),
                         [](const auto& info) { return TestName(info.param.name); });

}  // namespace
}  // namespace ovratest
