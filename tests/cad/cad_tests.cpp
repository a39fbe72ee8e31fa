// CAD assemblies through the tool: Open CASCADE's writers make the files, the
// tool converts them, the glTF library reads the results back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "CadFixtures.h"
#include "ToolSupport.h"

namespace {

using ovratest::Quoted;
using ovratest::Tool;
using ovratest::TempDir;
using ovratest::Matrix;
using ovratest::Point;

// --- reading the scene back -------------------------------------------------

// The scene as placed: each node's world matrix, names to indices.
struct Scene {
  // PlacedNodes need not follow the order of the nodes, so world is sized first and filled by node
  // number. emplace keeps the first node of a name and ignores later ones: in the rack,
  // "bracket-1" occurs under both shelves but is found once, so a test of repeated names must walk
  // the children instead.
  explicit Scene(const std::string& path) : model(ovratest::Load(path)) {
    world.resize(model.nodes.size());
    for (const ovratest::PlacedNode& placed : ovratest::PlacedNodes(model)) {
      world[placed.node] = placed.world;
      byName.emplace(model.nodes[placed.node].name, placed.node);
    }
  }
  // The reference points into this scene's model, so the Scene must outlive it.
  const tinygltf::Node& Node(const std::string& name) const { return model.nodes.at(Index(name)); }
  // An unknown name is a non-fatal failure and yields node 0: the test reports it and runs on with
  // an index it can use, instead of dereferencing the end of the map.
  int Index(const std::string& name) const {
    const auto found = byName.find(name);
    EXPECT_NE(found, byName.end()) << "no node " << name;
    return found == byName.end() ? 0 : found->second;
  }
  // The world positions of every vertex the node's own mesh places.
  std::vector<Point> Vertices(int node) const {
    std::vector<Point> points;
    const int mesh = model.nodes.at(node).mesh;
    // A node without a mesh, such as an assembly, has -1 here and gives no points. Callers that go
    // on to use the points therefore assert first that there are some.
    if (mesh < 0) return points;
    for (const auto& primitive : model.meshes.at(mesh).primitives) {
      const std::vector<float> values = ovratest::Floats(model, primitive.attributes.at("POSITION"));
      // The coordinates come as one flat list, so vertex 1 starts at value 3. Points are taken as
      // stored, without the indices, so a vertex used by several triangles is not repeated for
      // each.
      for (size_t i = 0; i < values.size(); i += 3) points.push_back(ovratest::Apply(world[node], &values[i]));
    }
    return points;
  }

  tinygltf::Model model;
  // Runs parallel to model.nodes: the matrix at i belongs to node i.
  std::vector<Matrix> world;
  std::map<std::string, int> byName;
};

double Distance(const Point& a, const Point& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The tolerance limits the straight distance, not each axis: 0.8e-6 off on two axes makes about
// 1.13e-6 and fails a tolerance of 1e-6.
void ExpectNear(const Point& found, const Point& expected, double tolerance, const std::string& what) {
  EXPECT_LT(Distance(found, expected), tolerance)
      << what << ": (" << found[0] << ", " << found[1] << ", " << found[2] << ")";
}

// Every primitive: exact POSITION bounds, unit normals, indices within the vertices.
void ExpectSoundPrimitives(const tinygltf::Model& model) {
  // An ASSERT in here leaves this helper, not the test that called it. The first bad normal or
  // index thus ends the check of the remaining primitives, while the test itself goes on and is
  // marked as failed.
  for (const auto& mesh : model.meshes) {
    for (const auto& primitive : mesh.primitives) {
      ovratest::ExpectExactBounds(model, primitive.attributes.at("POSITION"));
      const tinygltf::Accessor& position = model.accessors.at(primitive.attributes.at("POSITION"));
      const std::vector<float> normals = ovratest::Floats(model, primitive.attributes.at("NORMAL"));
      for (size_t i = 0; i < normals.size(); i += 3)
        ASSERT_NEAR(std::hypot(normals[i], normals[i + 1], normals[i + 2]), 1.0, 1e-5) << mesh.name;
      const std::vector<uint32_t> indices = ovratest::Indices(model, primitive.indices);
      // Whole triangles need three indices each. Below, the comparison is strict because the last
      // vertex has the number count - 1.
      ASSERT_EQ(indices.size() % 3, 0u);
      for (uint32_t index : indices) ASSERT_LT(index, position.count) << mesh.name;
    }
  }
}

// A primitive without a material carries -1, for which at() throws instead of reading some other
// entry. The reference is valid as long as the model is.
const std::vector<double>& BaseColour(const tinygltf::Model& model, int material) {
  return model.materials.at(material).pbrMetallicRoughness.baseColorFactor;
}

// --- the fixture files, written once ----------------------------------------

class CadFiles : public ::testing::Test {
protected:
  // Runs once before each suite that uses this class or one derived from it, and all of them share
  // s_dir. The suites run one after another, so each gets a fresh directory and gives it up in
  // TearDownTestSuite. Within a suite the tests share these files; one that needs a changed file
  // writes it to a directory of its own.
  static void SetUpTestSuite() {
    s_dir = std::make_unique<TempDir>();
    ovratest::WriteTestAssembly(*s_dir / "bench.step");
    ovratest::WriteTestAssemblyIn(*s_dir / "bench-inch.stp", "INCH");
    ovratest::WriteTestAssembly(*s_dir / "bench.igs");
    ovratest::WriteLooseParts(*s_dir / "loose.step");
    ovratest::WriteNestedAssembly(*s_dir / "rack.step");
    ovratest::WriteGeneratedNames(*s_dir / "names.step");
  }
  static void TearDownTestSuite() { s_dir.reset(); }

  // Converts a fixture and loads the result; the run must succeed quietly.
  static Scene Convert(const std::string& input, const std::string& form, const std::string& options = "") {
    // The name is built from the input's stem, so two conversions of one fixture to the same form
    // write the same path. That works because the result is loaded before the next run. The
    // options are pasted in front of the input, so a non-empty string must end with a space.
    const std::string out = *s_dir / (std::filesystem::path(input).stem().string() + "." + form);
    const ovratest::ToolRun run = Tool(*s_dir, "convert " + options + Quoted(*s_dir / input) + " " + Quoted(out));
    // These checks do not stop a failed run: the load below is still tried, and the tool's message
    // is already in the report.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");  // no progress lines when standard error is no terminal
    EXPECT_NE(run.out.find("converted "), std::string::npos) << run.out;
    return Scene(out);
  }

  // A pointer, so that the directory exists only between set-up and tear-down of a suite and not
  // from program start.
  static std::unique_ptr<TempDir> s_dir;
};

std::unique_ptr<TempDir> CadFiles::s_dir;

// --- STEP: both length units, both forms ------------------------------------

class StepAssembly : public CadFiles, public ::testing::WithParamInterface<std::tuple<const char*, const char*>> {
protected:
  // The first parameter is the fixture file, the second the output form, which also serves as the
  // extension.
  Scene Converted() const { return Convert(std::get<0>(GetParam()), std::get<1>(GetParam())); }
};

TEST_P(StepAssembly, KeepsTheTreeNamesExtrasAndTheCameraOfTheEmptyComponent) {
  const Scene scene = Converted();
  const tinygltf::Model& model = scene.model;
  // The loops below index by this entry, so a scene without a root has to end the test here.
  ASSERT_EQ(model.scenes.at(0).nodes.size(), 1u);
  const tinygltf::Node& root = model.nodes.at(model.scenes[0].nodes[0]);
  EXPECT_EQ(root.name, "bench");
  std::vector<std::string> children;
  for (int child : root.children) children.push_back(model.nodes.at(child).name);
  EXPECT_EQ(children, (std::vector<std::string>{"base", "pin-1", "pin-2", "pin-3", "cover", "datum"}));
  // The root and its six components. The three pins are a node each although they place one part,
  // and that part has no further node of its own.
  EXPECT_EQ(model.nodes.size(), 7u);

  EXPECT_EQ(scene.Node("base").extras.Get("partNumber").Get<std::string>(), "BX-100");
  for (const char* pin : {"pin-1", "pin-2", "pin-3"})
    EXPECT_EQ(scene.Node(pin).extras.Get("description").Get<std::string>(), "locating pin") << pin;
  // A description in Latin-1 bytes reaches the file as UTF-8.
  EXPECT_EQ(scene.Node("cover").extras.Get("description").Get<std::string>(), "Deckel f\u00FCr Geh\u00E4use");
  // Neither has a part number or description from the fixture, and then the node must have no
  // extras at all, not an empty object.
  for (const char* bare : {"bench", "datum"}) EXPECT_FALSE(scene.Node(bare).extras.IsObject()) << bare;

  const tinygltf::Node& datum = scene.Node("datum");
  EXPECT_EQ(datum.mesh, -1);
  EXPECT_TRUE(datum.children.empty());
  EXPECT_EQ(datum.camera, 0);
  ASSERT_EQ(model.cameras.size(), 1u);
  EXPECT_EQ(model.cameras[0].type, "orthographic");
  // Tells datum from the others by address, so the loop variable must be a reference: a copy would
  // never be equal, and datum's camera 0 would be reported as wrong.
  for (const auto& node : model.nodes) EXPECT_EQ(node.camera, &node == &datum ? 0 : -1) << node.name;
}

TEST_P(StepAssembly, PlacesKnownVerticesInMetresWithYUp) {
  const Scene scene = Converted();
  // Z up in millimetres to Y up in metres, nothing else, on the root.
  const std::vector<double> root = scene.Node("bench").matrix;
  // The matrix holds the single-precision factor widened to double, about 0.00100000005. An exact
  // comparison with the double 0.001 would fail.
  const double mm = static_cast<double>(0.001f);
  // glTF lists matrices by column: the second group sends CAD y to -z, the third sends CAD z to y.
  // The base's corner (100, 60, 10) becomes (0.1, 0.01, -0.06).
  EXPECT_EQ(root, (std::vector<double>{mm, 0, 0, 0, 0, 0, -mm, 0, 0, mm, 0, 0, 0, 0, 0, 1}));

  // Corners and seam points of the parts, where the fixture puts them: CAD
  // (x, y, z) in millimetres is glTF (x, z, -y) in metres.
  const struct {
    // Each cylinder has its seam on its local +x side, where vertices exist however finely the
    // circle is divided. For pin-1 the upper seam point is (20 + 5, 30, 10 + 20) in CAD, so
    // (0.025, 0.03, -0.03) here. For pin-3 the quarter turn takes +x to -z, so its seam runs at
    // height 15 - 5 = 10.
    const char* node;
    Point expected;
  } known[] = {
      {"base", {0, 0, 0}},           {"base", {0.1, 0.01, -0.06}},      {"pin-1", {0.025, 0.03, -0.03}},
      {"pin-2", {0.055, 0.01, -0.03}}, {"pin-3", {0.08, 0.01, -0.01}}, {"pin-3", {0.06, 0.01, -0.01}},
      {"cover", {0, 0.03, 0}},       {"cover", {0.1, 0.032, -0.06}},
  };
  for (const auto& vertex : known) {
    const std::vector<Point> points = scene.Vertices(scene.Index(vertex.node));
    ASSERT_FALSE(points.empty()) << vertex.node;
    // Larger than any distance in a model of 0.1 m, so the first point always replaces it. The
    // limit of 1e-6 below is a thousandth of a millimetre.
    double nearest = 1e9;
    for (const Point& p : points) nearest = std::min(nearest, Distance(p, vertex.expected));
    EXPECT_LT(nearest, 1e-6) << vertex.node << " has no vertex at (" << vertex.expected[0] << ", "
                             << vertex.expected[1] << ", " << vertex.expected[2] << ")";
  }
  // The base's far side at y = 60 gives the lowest z, -0.06, and the cover's top at 30 + 2 gives
  // the highest y, 0.032. The pins lie within these limits.
  const auto [lo, hi] = ovratest::WorldBounds(scene.model);
  ExpectNear(lo, {0, 0, -0.06}, 1e-6, "lowest corner");
  ExpectNear(hi, {0.1, 0.032, 0}, 1e-6, "highest corner");
  ExpectSoundPrimitives(scene.model);
}

TEST_P(StepAssembly, SharesThePinMeshAndGivesEachColourOneMaterial) {
  const Scene scene = Converted();
  const tinygltf::Model& model = scene.model;
  const tinygltf::Node &pin1 = scene.Node("pin-1"), &pin2 = scene.Node("pin-2"), &pin3 = scene.Node("pin-3");
  // Both place the same part without a colour of their own, so one mesh has to serve them.
  EXPECT_EQ(pin1.mesh, pin3.mesh);
  ASSERT_NE(pin2.mesh, pin1.mesh);  // coloured differently, so a mesh of its own...
  const auto &plain = model.meshes.at(pin1.mesh).primitives, &red = model.meshes.at(pin2.mesh).primitives;
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(red.size(), 1u);
  EXPECT_EQ(red[0].attributes, plain[0].attributes);  // ...over the same vertices and triangles
  EXPECT_EQ(red[0].indices, plain[0].indices);
  EXPECT_EQ(model.meshes.size(), 4u);  // base, pin, red pin, cover

  // Grey base with a red top face, the red pin sharing the top's material.
  const auto& base = model.meshes.at(scene.Node("base").mesh).primitives;
  ASSERT_EQ(base.size(), 2u);
  // The order of the two primitives is left open. Red is 0.5 in the grey and 0.9 in the top's
  // colour, so 0.7 tells them apart, and the next line takes the other one.
  const int grey = BaseColour(model, base[0].material)[0] < 0.7 ? base[0].material : base[1].material;
  const int top = grey == base[0].material ? base[1].material : base[0].material;
  // Materials go by colour across parts: a face of the base and a whole pin have to meet in one
  // entry.
  EXPECT_EQ(red[0].material, top);
  const struct {
    int material;
    std::array<double, 4> colour;
    const char* alphaMode;
  } expected[] = {
      {grey, {0.5, 0.5, 0.5, 1}, "OPAQUE"},
      {top, {0.9, 0.1, 0.1, 1}, "OPAQUE"},
      {plain[0].material, {0.7, 0.7, 0.75, 1}, "OPAQUE"},  // the pin's own, where no instance colour overrides it
      {model.meshes.at(scene.Node("cover").mesh).primitives.at(0).material, {0.2, 0.4, 0.9, 0.4}, "BLEND"},
  };
  // Grey, red, steel-grey and blue, though five primitives use them; a fifth entry would mean that
  // a colour was stored twice.
  ASSERT_EQ(model.materials.size(), 4u);
  for (const auto& material : expected) {
    const std::vector<double>& colour = BaseColour(model, material.material);
    ASSERT_EQ(colour.size(), 4u);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(colour[c], material.colour[c], 1e-4) << model.materials[material.material].name;
    EXPECT_EQ(model.materials[material.material].alphaMode, material.alphaMode);
    // The opaque materials are expected to show both sides of a face, the translucent one only its
    // front.
    EXPECT_EQ(model.materials[material.material].doubleSided, std::string(material.alphaMode) == "OPAQUE");
  }
}

// Two files times two forms make four runs of each test. The expected values are the same in all
// of them, so a length unit that is misread shows up as a wrong size.
INSTANTIATE_TEST_SUITE_P(UnitsAndForms, StepAssembly,
                         ::testing::Combine(::testing::Values("bench.step", "bench-inch.stp"),
                                            ::testing::Values("glb", "gltf")),
                         [](const auto& info) {
                           // Test names may hold letters, digits and underscores alone, so the
                           // file name with its hyphen and dot cannot be used directly.
                           const bool inches = std::string(std::get<0>(info.param)) == "bench-inch.stp";
                           return std::string(inches ? "inches_" : "millimetres_") + std::get<1>(info.param);
                         });

// --- several top-level shapes ----------------------------------------------------

TEST_F(CadFiles, PutsSeveralTopLevelShapesUnderOneRootNamedAfterTheFile) {
  const Scene scene = Convert("loose.step", "glb");
  const tinygltf::Model& model = scene.model;
  ASSERT_EQ(model.scenes.at(0).nodes.size(), 1u);
  const tinygltf::Node& root = model.nodes.at(model.scenes[0].nodes[0]);
  // No product in the file has this name; it is the stem of "loose.step".
  EXPECT_EQ(root.name, "loose");
  const double mm = static_cast<double>(0.001f);
  EXPECT_EQ(root.matrix, (std::vector<double>{mm, 0, 0, 0, 0, 0, -mm, 0, 0, mm, 0, 0, 0, 0, 0, 1}));
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(model.nodes.at(root.children[0]).name, "block");
  EXPECT_EQ(model.nodes.at(root.children[1]).name, "rod");
  const auto [lo, hi] = ovratest::WorldBounds(scene.model);
  ExpectNear(lo, {0, 0, -0.06}, 1e-6, "lowest corner");
  // The axis stands at x = 200 and the seam 5 mm further out, so this is exact at any fineness.
  // The rod's 20 mm rise above the 10 mm block. The highest z is left unchecked: it lies on the
  // rod's curved side.
  EXPECT_NEAR(hi[0], 0.205, 1e-6);  // the rod's far side
  EXPECT_NEAR(hi[1], 0.02, 1e-6);   // its top
  // Parts without a colour share one neutral material.
  ASSERT_EQ(model.materials.size(), 1u);
  EXPECT_EQ(model.materials[0].name, "cad-default");
  EXPECT_EQ(model.materials[0].pbrMetallicRoughness.baseColorFactor, (std::vector<double>{0.8, 0.8, 0.8, 1}));
  for (const auto& mesh : model.meshes) EXPECT_EQ(mesh.primitives.at(0).material, 0) << mesh.name;
}

// --- a sub-assembly used twice ----------------------------------------------------

TEST_F(CadFiles, ClonesTheWholeSubtreeOfASubAssemblyUsedAgain) {
  const Scene scene = Convert("rack.step", "glb");
  const tinygltf::Model& model = scene.model;
  const tinygltf::Node& rack = scene.Node("rack");
  ASSERT_EQ(rack.children.size(), 2u);
  // One rack, two shelves and two brackets under each: 1 + 2 + 4. Nodes are repeated for every
  // use, while the mesh below is not.
  EXPECT_EQ(model.nodes.size(), 7u);
  ASSERT_EQ(model.meshes.size(), 1u);  // one bracket, placed four times
  const char* shelves[] = {"shelf-1", "shelf-2"};
  // Goes down by child index, because the bracket names occur twice and a lookup by name would
  // reach one shelf only.
  for (int s = 0; s < 2; ++s) {
    const tinygltf::Node& shelf = model.nodes.at(rack.children[s]);
    EXPECT_EQ(shelf.name, shelves[s]);
    ASSERT_EQ(shelf.children.size(), 2u) << shelf.name;
    for (int b = 0; b < 2; ++b) {
      const int index = shelf.children[b];
      const tinygltf::Node& bracket = model.nodes.at(index);
      EXPECT_EQ(bracket.name, "bracket-" + std::to_string(b + 1));
      EXPECT_EQ(bracket.mesh, 0) << shelf.name << "/" << bracket.name;
      ASSERT_TRUE(bracket.extras.Has("description")) << shelf.name << "/" << bracket.name;
      EXPECT_EQ(bracket.extras.Get("description").Get<std::string>(), "corner bracket");
      // CAD (x, y, z) in millimetres is glTF (x, z, -y) in metres.
      const std::vector<Point> points = scene.Vertices(index);
      ASSERT_FALSE(points.empty());
      Point lo = points[0];
      for (const Point& p : points)
        for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], p[c]);
      // For the second bracket on the second shelf, b and s are 1: its box starts at (30, 0, 100)
      // in CAD, so x is 0.03 and y is 0.1. The lowest z comes from the far side at y = 10, hence
      // -0.01 for all four.
      ExpectNear(lo, {0.03 * b, 0.1 * s, -0.01}, 1e-6, std::string(shelves[s]) + "/" + bracket.name);
    }
  }
}

// --- options ----------------------------------------------------------------------

uint64_t StoredTriangles(const tinygltf::Model& model) {
  // The pin and the red pin are two meshes over one index accessor. The set counts such an
  // accessor once, so the sum is what the file stores, not what a viewer draws.
  std::set<int> indices;
  for (const auto& mesh : model.meshes)
    for (const auto& primitive : mesh.primitives) indices.insert(primitive.indices);
  uint64_t triangles = 0;
  for (int accessor : indices) triangles += model.accessors.at(accessor).count / 3;
  return triangles;
}

TEST_F(CadFiles, TakesTheUpAxisAndTheTessellationFromTheCommandLine) {
  const Scene standard = Convert("bench.step", "glb");
  // A Y-up file keeps its axes: the root only scales to metres.
  const Scene yUp = Convert("bench.step", "glb", "--up y ");
  const double mm = static_cast<double>(0.001f);
  // The same factor on all three axes and no exchange of y and z, unlike the root matrix of the
  // default run.
  EXPECT_EQ(yUp.Node("bench").matrix, (std::vector<double>{mm, 0, 0, 0, 0, mm, 0, 0, 0, 0, mm, 0, 0, 0, 0, 1}));
  // Coarser deflections give fewer triangles (the boxes keep their twelve).
  const Scene coarse = Convert("bench.step", "glb", "--deflection 0.01 --angle 1.2 ");
  EXPECT_LT(StoredTriangles(coarse.model), StoredTriangles(standard.model));
  // Base and cover are boxes of 12 triangles each, which makes 24; the pin has to add some even at
  // the coarsest setting.
  EXPECT_GT(StoredTriangles(coarse.model), 24u);
  // A bad value is a usage error, before anything is read.
  const ovratest::ToolRun run = Tool(*s_dir, "convert --deflection 0 " + Quoted(*s_dir / "bench.step") + " " +
                                                 Quoted(*s_dir / "never.glb"));
  // Exit code 2 marks a wrong command line, while a file that is refused gives 1.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("--deflection: takes a number in (0, inf), not '0'"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(*s_dir / "never.glb"));
}

TEST_F(CadFiles, ConvertsABatchOfCadFilesOnSeveralThreads) {
  TempDir out;
  const ovratest::ToolRun run = Tool(*s_dir, "convert -j 4 -o " + Quoted(out.path().string()) + " " +
                                                 Quoted(*s_dir / "bench.step") + " " + Quoted(*s_dir / "bench-inch.stp") +
                                                 " " + Quoted(*s_dir / "loose.step"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* name : {"bench.glb", "bench-inch.glb", "loose.glb"}) {
    const auto [lo, hi] = ovratest::WorldBounds(ovratest::Load(out / name));
    // One expectation fits all three files, since each has a box at the origin that is 60 mm deep
    // and nothing reaches lower or further back. A mix-up between threads that damaged a file
    // would show here.
    ExpectNear(lo, {0, 0, -0.06}, 1e-6, name);
  }
}

// --- names as exporters leave them ---------------------------------------------------

TEST_F(CadFiles, NamesInstancesByTheirProductWhereTheirOwnNameIsMadeUp) {
  const Scene scene = Convert("names.step", "gltf");
  const tinygltf::Node& board = scene.Node("board");
  std::vector<std::string> names;
  for (int child : board.children) names.push_back(scene.model.nodes.at(child).name);
  // A label reference, an id, nothing: the product's name; a real name stays;
  // the line break inside the resistor's STEP string is gone.
  EXPECT_EQ(names, (std::vector<std::string>{"SW_SPST_REED", "SW_SPST_REED", "SW_SPST_REED", "switch-A",
                                             "R_0402Bourns"}));
  for (const auto& mesh : scene.model.meshes) EXPECT_EQ(mesh.name.find_first_of("\r\n"), std::string::npos);
}

// --- parts that yield no triangle, text after the end -----------------------------

// The test assembly with every face of its base unbounded: an infinite plane
// the mesher cannot cover.
std::string WithUnboundedBase(const std::string& step) {
  const std::string shell = "CLOSED_SHELL('',(";
  const size_t list = step.find(shell) + shell.size();
  // The list is read from the untouched text and edits go to the copy, so list and end stay
  // correct while the copy shrinks.
  std::string mutated = step;
  size_t from = list;
  for (size_t end = step.find(')', list); from < end;) {
    // After the last face the next comma, if there is one, lies beyond the list; the minimum stops
    // at the bracket, and from then passes end and ends the loop.
    const size_t comma = std::min(step.find(',', from), end);
    // The leading line break ties the match to the start of a line: without it, "#17" could be
    // preceded by other text.
    const std::string face = "\n" + step.substr(from, comma - from) + " = ADVANCED_FACE('',(";
    const size_t at = mutated.find(face) + face.size();
    mutated.erase(at, mutated.find(')', at) - at);
    from = comma + 1;
  }
  return mutated;
}

TEST_F(CadFiles, LeavesOutAPartThatYieldsNoTriangleWithAWarning) {
  TempDir dir;
  const std::string in = dir / "unbounded.step", out = dir / "unbounded.glb";
  ovratest::Write(in, WithUnboundedBase(ovratest::ReadBytes(*s_dir / "bench.step")));
  const ovratest::ToolRun run = Tool(dir, "convert " + Quoted(in) + " " + Quoted(out));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Compares the whole error output, so the warning must come once and with nothing beside it.
  EXPECT_EQ(run.err, "ovra-gltf: warning: " + in + ": the part 'base' yields no triangle and is left out\n");
  EXPECT_NE(run.out.find(" triangles, 3 parts, 1 left out)"), std::string::npos) << run.out;
  const Scene scene(out);
  // Asks the map directly, because Index would report the absent node as a failure.
  EXPECT_EQ(scene.byName.count("base"), 0u);
  for (const char* kept : {"pin-1", "pin-2", "pin-3", "cover"}) EXPECT_GE(scene.Node(kept).mesh, 0) << kept;
}

TEST_F(CadFiles, RefusesAFileWhosePartsAllYieldNoTriangle) {
  TempDir dir;
  ovratest::WriteLooseParts(dir / "loose.step");
  std::string step = ovratest::ReadBytes(dir / "loose.step");
  // The pattern ends with the "#" of the first bound. Once a list has been emptied the face no
  // longer matches, and so the search, which starts from the beginning each time, comes to an end.
  const std::string bounded = "ADVANCED_FACE('',(#";
  for (size_t at; (at = step.find(bounded)) != std::string::npos;) {
    // One less than the pattern's length, so that the "#" is erased too and "(#21)" becomes "()".
    const size_t list = at + bounded.size() - 1;
    step.erase(list, step.find(')', list) - list);
  }
  const std::string in = dir / "nothing.step", out = dir / "nothing.glb";
  ovratest::Write(in, step);
  const ovratest::ToolRun run = Tool(dir, "convert " + Quoted(in) + " " + Quoted(out));
  EXPECT_EQ(run.exitCode, 1);
  // Block and rod are the two parts. Where one part without triangles is a warning, having no
  // other part left is an error with exit code 1.
  EXPECT_EQ(run.err, "ovra-gltf: " + in + ": none of its 2 parts can be tessellated\n");
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(CadFiles, WarnsOfTextAfterTheEndOfTheFile) {
  TempDir dir;
  const std::string in = dir / "appended.step", out = dir / "appended.glb";
  ovratest::Write(in, ovratest::ReadBytes(*s_dir / "bench.step") + "\n<html>saved page</html>\n");
  const ovratest::ToolRun run = Tool(dir, "convert " + Quoted(in) + " " + Quoted(out));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The appended text has 25 bytes: 23 for the markup and two line breaks. The 26th is the line
  // break with which the writer had already ended the file.
  EXPECT_EQ(run.err, "ovra-gltf: warning: " + in + ": 26 bytes after END-ISO-10303-21; are ignored\n");
  EXPECT_EQ(Scene(out).model.nodes.size(), 7u);
}

// --- one tessellation rule for small and large parts -------------------------------

uint64_t TrianglesOf(const Scene& scene, const std::string& node) {
  // Counts what one node shows, through its own mesh, so the cube beside the speck does not enter
  // the sum.
  uint64_t triangles = 0;
  for (const auto& primitive : scene.model.meshes.at(scene.Node(node).mesh).primitives)
    triangles += scene.model.accessors.at(primitive.indices).count / 3;
  return triangles;
}

// The deflection is a fraction of each part's size, but a part counts as at
// least a tenth of the model and at most 20 mm: the same cylinder shape gets
// fewer triangles as a speck beside a large part, more as a drum.
TEST_F(CadFiles, MeshesTinyPartsCoarserAndLargePartsFinerThanTheirSizeAlone) {
  TempDir dir;
  ovratest::WriteCylinder(dir / "pin.step", 5, false);
  // The speck is 0.2 mm high in a model about 300 mm long, so the lower limit applies to it. The
  // drum is 2000 mm high and counts as 20 mm, which makes its deflection small for its size.
  ovratest::WriteCylinder(dir / "speck.step", 0.05, true);
  ovratest::WriteCylinder(dir / "drum.step", 500, false);
  uint64_t triangles[3];
  const char* files[] = {"pin", "speck", "drum"};
  for (int i = 0; i < 3; ++i) {
    const std::string in = dir / (std::string(files[i]) + ".step"), out = dir / (std::string(files[i]) + ".glb");
    const ovratest::ToolRun run = Tool(dir, "convert " + Quoted(in) + " " + Quoted(out));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    triangles[i] = TrianglesOf(Scene(out), "cylinder");
  }
  // By its size alone, each would get the same triangles.
  EXPECT_LT(triangles[1] * 3, triangles[0] * 2) << "speck " << triangles[1] << ", pin " << triangles[0];
  // A factor of five leaves room for changes in the mesher while still ruling out a rule by size
  // alone.
  EXPECT_GT(triangles[2], triangles[0] * 5) << "drum " << triangles[2] << ", pin " << triangles[0];
}

// --- folders --------------------------------------------------------------------

TEST_F(CadFiles, SearchesFoldersIntoTheirSubfoldersAndKeepsCollidingNamesApart) {
  TempDir dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir / "lib/sub/deeper");
  // Both would become X.glb, so they collide; the rack further down has its name to itself and
  // loses its extension as usual.
  fs::copy_file(*s_dir / "bench.step", dir / "lib/X.step");
  fs::copy_file(*s_dir / "bench.igs", dir / "lib/X.igs");
  fs::copy_file(*s_dir / "rack.step", dir / "lib/sub/deeper/rack.step");
  const std::string lib = dir / "lib", out = dir / "out";
  const ovratest::ToolRun run = Tool(dir, "convert -j 3 -o " + Quoted(out) + " " + Quoted(lib));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ovratest::ListDir(out), (std::vector<std::string>{"X.igs.glb", "X.step.glb", "sub"}));
  // The path below the searched folder is repeated under the output folder, so equal names in
  // different subfolders cannot meet.
  EXPECT_EQ(ovratest::ListDir(out + "/sub/deeper"), std::vector<std::string>{"rack.glb"});
  EXPECT_EQ(run.err, "ovra-gltf: warning: " + lib + "/X.igs, " + lib + "/X.step would each write " + out +
                         "/X.glb; they keep their extensions: " + out + "/X.igs.glb, " + out + "/X.step.glb\n");
  EXPECT_EQ(Scene(out + "/sub/deeper/rack.glb").model.nodes.size(), 7u);

  const std::string flat = dir / "flat";
  const ovratest::ToolRun top = Tool(dir, "convert --no-recursive -o " + Quoted(flat) + " " + Quoted(lib));
  ASSERT_EQ(top.exitCode, 0) << top.err;
  // Without the subfolders there is no "sub" in the output, but the two files at the top still
  // collide and are named as before.
  EXPECT_EQ(ovratest::ListDir(flat), (std::vector<std::string>{"X.igs.glb", "X.step.glb"}));
}

// --- IGES: no assembly structure, but shapes, names and colours -----------------

class IgesAssembly : public CadFiles, public ::testing::WithParamInterface<const char*> {};

TEST_P(IgesAssembly, ConvertsTheShapesWithTheirColoursInPlace) {
  const Scene scene = Convert("bench.igs", GetParam());
  const tinygltf::Model& model = scene.model;
  ASSERT_EQ(model.scenes.at(0).nodes.size(), 1u);
  EXPECT_EQ(model.nodes.at(model.scenes[0].nodes[0]).name, "bench");
  const auto [lo, hi] = ovratest::WorldBounds(scene.model);
  ExpectNear(lo, {0, 0, -0.06}, 1e-6, "lowest corner");
  ExpectNear(hi, {0.1, 0.032, 0}, 1e-6, "highest corner");
  // Each comparison adds 0 or 1, so these count materials. The red of the top face and of pin-2
  // must again be a single entry. Grey looks at the first and third component, where the
  // steel-grey has 0.7 and 0.75 and stays out.
  int red = 0, grey = 0;
  for (const auto& material : model.materials) {
    const auto& colour = material.pbrMetallicRoughness.baseColorFactor;
    red += std::abs(colour[0] - 0.9) < 1e-3 && std::abs(colour[1] - 0.1) < 1e-3;
    grey += std::abs(colour[0] - 0.5) < 1e-3 && std::abs(colour[2] - 0.5) < 1e-3;
  }
  EXPECT_EQ(red, 1);
  EXPECT_EQ(grey, 1);
  ExpectSoundPrimitives(model);
}

INSTANTIATE_TEST_SUITE_P(BothForms, IgesAssembly, ::testing::Values("glb", "gltf"), ovratest::PrintedName());

// --- broken input ---------------------------------------------------------------

struct Broken {
  // The name becomes part of the test's name, and the file's extension decides which reader the
  // tool reports about. A null bytes function means that the file is never created.
  const char* name;
  const char* file;
  std::string (*bytes)(const TempDir&);
  const char* reason;
};

// Must stay in the namespace of Broken, where GoogleTest finds it by the argument's type; without
// it, a failure would print the struct as raw bytes. The same holds for Value further down.
void PrintTo(const Broken& broken, std::ostream* os) { *os << broken.name; }

std::string FirstHalfOfAStep(const TempDir& dir) {
  // The fixture can only write to a path, so it goes to a neighbouring file and is read back. Its
  // name differs from the input's, which the test writes afterwards.
  ovratest::WriteTestAssembly(dir / "whole.step");
  const std::string whole = ovratest::ReadBytes(dir / "whole.step");
  return whole.substr(0, whole.size() / 2);
}

std::string StepWithoutShapes(const TempDir& dir) {
  ovratest::WriteStepWithoutShapes(dir / "no-shapes.step");
  return ovratest::ReadBytes(dir / "no-shapes.step");
}

class BrokenInput : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenInput, IsRefusedInOneLineWithoutOutput) {
  const Broken& broken = GetParam();
  TempDir dir;
  const std::string in = dir / broken.file, out = dir / "out.glb";
  // The stream is a temporary and is closed at the end of this statement, so the tool sees the
  // complete file.
  if (broken.bytes) std::ofstream(in, std::ios::binary) << broken.bytes(dir);
  const ovratest::ToolRun run = Tool(dir, "convert " + Quoted(in) + " " + Quoted(out));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  // An exact comparison: one line with the path and the reason, and no message from the CAD
  // library beside it.
  EXPECT_EQ(run.err, "ovra-gltf: " + in + ": " + broken.reason + "\n");
  EXPECT_FALSE(std::filesystem::exists(out));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenInput,
    ::testing::Values(Broken{"empty", "empty.step", [](const TempDir&) { return std::string(); }, "not a readable STEP file"},
                      Broken{"truncated", "cut.step", FirstHalfOfAStep, "not a readable STEP file"},
                      Broken{"not_step", "notes.stp", [](const TempDir&) { return std::string("meeting notes, not a model\n"); },
                             "not a readable STEP file"},
                      Broken{"no_shapes", "points.step", StepWithoutShapes, "the file holds no shape"},
                      Broken{"not_iges", "notes.igs", [](const TempDir&) { return std::string("meeting notes\n"); },
                             "not a readable IGES file"},
                      Broken{"missing", "missing.step", nullptr, "cannot read: No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- values of the file out of range ----------------------------------------------

// The test assembly's STEP text with the text from the first `anchor` up to
// and with the first `end` after it replaced (the anchor alone without one).
struct Value {
  // An empty end replaces the anchor alone. The replacement must repeat the anchor and end texts
  // as far as they are to stay in the file.
  const char* name;
  const char* anchor;
  const char* end;
  const char* replacement;
  bool refused;  // else converted with a warning
};

void PrintTo(const Value& value, std::ostream* os) { *os << value.name; }

// "#RRGGBB", with " alpha 0.40" below 1: the tool's own naming of a colour.
bool IsColourName(const std::string& name) {
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  // The length is tested first, since the range of six digits behind the "#" would otherwise run
  // past a shorter name. Lower-case digits are refused.
  if (name.size() < 7 || name[0] != '#' || !std::all_of(name.begin() + 1, name.begin() + 7, hex)) return false;
  const std::string rest = name.substr(7);
  // " alpha 0.40" has 11 characters: seven up to the second space, then "0" at 7 and the point at
  // 8. The digits themselves are not looked at.
  return rest.empty() || (rest.size() == 11 && rest.compare(0, 7, " alpha ") == 0 && rest[8] == '.');
}

class FileValue : public ::testing::TestWithParam<Value> {};

TEST_P(FileValue, IsClampedWithAWarningOrRefusesTheFile) {
  const Value& value = GetParam();
  TempDir dir;
  ovratest::WriteTestAssembly(dir / "whole.step");
  std::string text = ovratest::ReadBytes(dir / "whole.step");
  const size_t at = text.find(value.anchor);
  // Anchors such as "(0.,60.,10.)" spell the numbers of the fixture exactly, so a change of its
  // sizes fails here by name instead of testing an unchanged file.
  ASSERT_NE(at, std::string::npos) << value.anchor;
  const size_t after = at + std::strlen(value.anchor);
  // With "," as end, a first component of 0.5 gives the range "COLOUR_RGB('',0.5,", and green and
  // blue stay. If the end is missing, npos plus a length of 1 wraps to 0, which the next check
  // catches.
  const size_t end = *value.end ? text.find(value.end, after) + std::strlen(value.end) : after;
  ASSERT_GT(end, at);
  text.replace(at, end - at, value.replacement);
  const std::string in = dir / "value.step", out = dir / "value.gltf";
  ovratest::Write(in, text);
  const ovratest::ToolRun run = Tool(dir, "convert " + Quoted(in) + " " + Quoted(out));
  if (value.refused) {
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ovra-gltf: " + in + ": the file holds coordinates that are not finite numbers (NaN or infinity)\n");
    EXPECT_FALSE(std::filesystem::exists(out));
    return;
  }
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Only the first match was replaced, hence exactly one entity.
  EXPECT_NE(run.err.find("outside 0 to 1 clamped in 1 entity"), std::string::npos) << run.err;
  const tinygltf::Model model = ovratest::Load(out);
  // The clamped colour still differs from the other three, so none of the materials may merge or
  // vanish.
  ASSERT_EQ(model.materials.size(), 4u);
  for (const auto& material : model.materials) {
    EXPECT_TRUE(IsColourName(material.name)) << material.name;
    for (double c : material.pbrMetallicRoughness.baseColorFactor) {
      // A NaN would fail both comparisons, so they also cover a value that was never clamped.
      EXPECT_GE(c, 0.0) << material.name;
      EXPECT_LE(c, 1.0) << material.name;
    }
  }
}

// Numbers as STEP writes them; 1.E+309 reads as infinity, 1.E+60 is finite but no float.
constexpr const char* kColour = "COLOUR_RGB('',";
// STEP stores transparency, the complement of alpha: the cover's 0.4 is written as 0.6. It is the
// only part that is not opaque.
constexpr const char* kTransparency = "SURFACE_STYLE_TRANSPARENT(";
constexpr const char* kBaseCorner = "(0.,60.,10.)";   // a vertex of the base
constexpr const char* kPinPlacement = "(50.,30.,10.)";  // where pin-2 stands

// The six colour and transparency cases can be brought back into 0 to 1, so the file converts with
// a warning. A coordinate has no such range to return to, so the last three refuse the file,
// whether the number overflows a float or is infinite.
INSTANTIATE_TEST_SUITE_P(
    Table, FileValue,
    ::testing::Values(Value{"colour_infinite", kColour, ",", "COLOUR_RGB('',1.E+309,", false},
                      Value{"colour_above_one", kColour, ",", "COLOUR_RGB('',2.5,", false},
                      Value{"colour_negative", kColour, ",", "COLOUR_RGB('',-3.,", false},
                      Value{"transparency_above_one", kTransparency, ")", "SURFACE_STYLE_TRANSPARENT(5.)", false},
                      Value{"transparency_negative", kTransparency, ")", "SURFACE_STYLE_TRANSPARENT(-2.)", false},
                      Value{"transparency_infinite", kTransparency, ")", "SURFACE_STYLE_TRANSPARENT(-1.E+309)", false},
                      Value{"vertex_beyond_float", kBaseCorner, "", "(0.,1.E+60,10.)", true},
                      Value{"placement_beyond_float", kPinPlacement, "", "(50.,1.E+60,10.)", true},
                      Value{"placement_infinite", kPinPlacement, "", "(50.,1.E+309,10.)", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
