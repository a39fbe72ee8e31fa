// Model building through OVRAGLTFUtilities: records, node tree, clones, extras, default camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "OVRAGLTFUtilities.h"
#include "TestSupport.h"

namespace {

using ovratest::NewImportData;
using U = OVRAGLTFUtilities;
using Data = std::shared_ptr<importData>;

// Import data with `nodes` root nodes, added the way a converter adds them.
Data WithNodes(int nodes, bool scene = true) {
  // Nodes get the indices 0 to nodes - 1. The scene is added first because a negative parent makes
  // a node a root of the first scene; with `scene` false the nodes exist but nothing lists them.
  Data data = NewImportData();
  if (scene) data->model->scenes.emplace_back();
  for (int i = 0; i < nodes; ++i) {
    // A fresh node for each round, since Add moves the record's contents out.
    ovraglTF::Node node;
    U::Add(data, node, -1);
  }
  return data;
}

// Returns the new node's index. The default material -1 means "not set", so the node takes its
// parent's, while any other value is kept; a parent of -1 makes a root.
int AddChild(Data& data, int parent, int material = -1) {
  ovraglTF::Node node;
  node.material = material;
  return U::Add(data, node, parent);
}

// Whether any scene or node lists `index`.
bool Referenced(const ovraglTF::Model& model, int index) {
  // A node can be wired in two places, as a root of a scene or as a child of another node, so both
  // are searched before it counts as unreferenced.
  for (const auto& scene : model.scenes)
    for (int n : scene.nodes)
      if (n == index) return true;
  for (const auto& node : model.nodes)
    for (int n : node.children)
      if (n == index) return true;
  return false;
}

// tinygltf's comparison knows nothing of `material`, which the derived node adds. The cast selects
// the base comparison, and the material is compared beside it; without that, a changed material
// would go unnoticed in the "no node touched" tests.
bool SameNodes(const std::vector<ovraglTF::Node>& a, const std::vector<ovraglTF::Node>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(static_cast<const tinygltf::Node&>(a[i]) == b[i]) || a[i].material != b[i].material)
      return false;
  return true;
}

// ---- Records: every kind counts on its own -------------------------------

struct Kind {
  const char* name;
  // A pointer to the counter's member, so that one test body can read and set the counter of any
  // kind and tell the kinds apart by comparing these pointers.
  int importData::*count;
  std::function<int(Data&)> add;  // appends one fresh record
  // The lists hold different record types, so their length and resizing are wrapped in functions
  // that hide the type from the tests.
  std::function<std::size_t(const ovraglTF::Model&)> size;
  std::function<void(ovraglTF::Model&, std::size_t)> resize;
};

// Record is named by the caller, and Owner is deduced from the member pointer. That lets a list be
// declared in the model itself or in a base class of it, since `model.*list` works for both.
template <class Record, class Owner>
Kind MakeKind(const char* name, int importData::*count, std::vector<Record> Owner::*list,
              std::function<int(Data&, Record&)> add) {
  // The lambdas capture by value because they outlive this call. The record is built inside the
  // lambda, so each call hands Add a fresh one and not one already emptied by a move.
  return {name, count,
          [add](Data& data) {
            Record record;
            return add(data, record);
          },
          [list](const ovraglTF::Model& model) { return (model.*list).size(); },
          [list](ovraglTF::Model& model, std::size_t n) { (model.*list).resize(n); }};
}

std::vector<Kind> Kinds() {
  using M = ovraglTF::Model;
  using namespace ovraglTF;
  // Add is overloaded and its arguments differ by kind, so each row wraps its own call. Camera and
  // mesh attach to node 0 and therefore need data with at least one node; material and node pass
  // -1 and attach to nothing.
  return {
      MakeKind<Accessor>("Accessor", &importData::accessorCount, &M::accessors,
                         [](Data& d, Accessor& r) { return U::Add(d, r); }),
      MakeKind<Buffer>("Buffer", &importData::bufferCount, &M::buffers,
                       [](Data& d, Buffer& r) { return U::Add(d, r); }),
      MakeKind<BufferView>("BufferView", &importData::bufferViewCount, &M::bufferViews,
                           [](Data& d, BufferView& r) { return U::Add(d, r); }),
      MakeKind<Camera>("Camera", &importData::cameraCount, &M::cameras,
                       [](Data& d, Camera& r) { return U::Add(d, r, 0); }),
      MakeKind<Image>("Image", &importData::imageCount, &M::images,
                      [](Data& d, Image& r) { return U::Add(d, r); }),
      MakeKind<Material>("Material", &importData::materialCount, &M::materials,
                         [](Data& d, Material& r) { return U::Add(d, r, -1); }),
      MakeKind<Mesh>("Mesh", &importData::meshCount, &M::meshes, [](Data& d, Mesh& r) { return U::Add(d, r, 0); }),
      MakeKind<Sampler>("Sampler", &importData::samplerCount, &M::samplers,
                        [](Data& d, Sampler& r) { return U::Add(d, r); }),
      MakeKind<Texture>("Texture", &importData::textureCount, &M::textures,
                        [](Data& d, Texture& r) { return U::Add(d, r); }),
      MakeKind<Node>("Node", &importData::nodeCount, &M::nodes, [](Data& d, Node& r) { return U::Add(d, r, -1); }),
  };
}

// Names the kind in failure messages, where GoogleTest would otherwise dump the bytes of the
// struct.
void PrintTo(const Kind& c, std::ostream* os) { *os << c.name; }

class EachKind : public ::testing::TestWithParam<Kind> {};

TEST_P(EachKind, CountsOnItsOwnFromZero) {
  const Kind& kind = GetParam();
  Data data = WithNodes(1);  // a node for the kinds that name one
  // A copy of the counters as they stand after the setup, so the checks work for nodes too, whose
  // count starts at 1 here and not at 0.
  const importData before = *data;
  for (int i = 0; i < 2; ++i) {
    // The index returned must be the count before the call: 0 and then 1 for most kinds, 1 and
    // then 2 for nodes.
    const int expected = (*data).*kind.count;
    EXPECT_EQ(kind.add(data), expected);
  }
  EXPECT_EQ((*data).*kind.count, (before.*kind.count) + 2);
  // Counter and list have to move together, because the counter is what hands out the next index
  // into the list.
  EXPECT_EQ(kind.size(*data->model), static_cast<std::size_t>((*data).*kind.count));
  // The counters of the other kinds must not have moved. This is what catches a kind that advances
  // a neighbour's counter.
  for (const Kind& other : Kinds())
    if (other.count != kind.count) {
      EXPECT_EQ((*data).*other.count, before.*other.count) << other.name;
    }
}

TEST_P(EachKind, CreatorSetCountGivesTheNextIndex) {
  const Kind& kind = GetParam();
  Data data = WithNodes(1);
  // Imitates a converter that filled the list itself and set the counter by hand. Both are set to
  // 3, so the next record must land at index 3 and leave 4 in each.
  kind.resize(*data->model, 3);
  (*data).*kind.count = 3;
  EXPECT_EQ(kind.add(data), 3);
  EXPECT_EQ((*data).*kind.count, 4);
  EXPECT_EQ(kind.size(*data->model), 4u);
}

INSTANTIATE_TEST_SUITE_P(Records, EachKind, ::testing::ValuesIn(Kinds()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Records, FreshImportDataCountsBuffersAndAccessorsApart) {
  Data data = NewImportData();
  ovraglTF::Buffer first, second;
  ovraglTF::Accessor accessor;
  EXPECT_EQ(U::Add(data, first), 0);
  EXPECT_EQ(U::Add(data, second), 1);
  // Two buffers are in already, and the first accessor still gets 0; a counter shared by the two
  // kinds would give 2.
  EXPECT_EQ(U::Add(data, accessor), 0);
}

// ---- Records are moved, not copied -----------------------------------------

TEST(Records, BufferBytesAreHandedOverWithoutACopy) {
  Data data = NewImportData();
  ovraglTF::Buffer buffer;
  buffer.name = "geometry";
  buffer.data.assign(4096, 0xAB);
  buffer.extras = ovraglTF::Value(std::string("note"));
  // Moving a vector hands over its storage, so the bytes keep their address, whereas a copy would
  // live elsewhere. Taking the address before Add lets the test tell the two apart without
  // measuring anything.
  const unsigned char* bytes = buffer.data.data();
  ASSERT_EQ(U::Add(data, buffer), 0);
  // The caller's buffer is spent after Add: bytes, name and extras are gone, and code that still
  // needs them has to read the stored record.
  EXPECT_TRUE(buffer.data.empty());
  EXPECT_TRUE(buffer.name.empty());
  EXPECT_TRUE(buffer.extras.Get<std::string>().empty());
  const ovraglTF::Buffer& stored = data->model->buffers.back();
  EXPECT_EQ(stored.data.data(), bytes);
  EXPECT_EQ(stored.data.size(), 4096u);
  EXPECT_EQ(stored.name, "geometry");
}

TEST(Records, MovedFromNodeAndMeshKeepTheirNumbers) {
  Data data = WithNodes(1);
  ovraglTF::Node node;
  node.name = "part";
  node.mesh = 7;
  node.material = 3;
  node.children = {0};
  node.matrix.assign(16, 2.0);
  // Parent 99 names no node, so the node is appended at index 1 without being wired to anything.
  // Its own child list still arrives with it.
  ASSERT_EQ(U::Add(data, node, 99), 1);
  EXPECT_TRUE(node.name.empty());
  EXPECT_TRUE(node.children.empty());
  EXPECT_TRUE(node.matrix.empty());
  // Plain integers are copied by a move, so these two remain readable in the caller's record while
  // the strings and vectors are emptied.
  EXPECT_EQ(node.mesh, 7);
  EXPECT_EQ(node.material, 3);
  EXPECT_EQ(data->model->nodes[1].name, "part");

  ovraglTF::Mesh mesh;
  mesh.name = "body";
  mesh.primitives.resize(2);
  // Set after the node was added, so that the mesh below, which arrives with material -1, has
  // something to take from it.
  data->model->nodes[0].material = 5;
  ASSERT_EQ(U::Add(data, mesh, 0), 0);
  EXPECT_TRUE(mesh.name.empty());
  EXPECT_TRUE(mesh.primitives.empty());
  EXPECT_EQ(mesh.material, 5);  // settled by Add, still readable
  EXPECT_EQ(data->model->meshes[0].primitives.size(), 2u);
}

// ---- Material alpha ---------------------------------------------------------

struct AlphaCase {
  const char* name;
  // May have fewer than four entries, which leaves no alpha to judge; the table's last two rows
  // cover that.
  std::vector<double> baseColor;
  const char* alphaMode;
  bool doubleSided;
};

void PrintTo(const AlphaCase& c, std::ostream* os) { *os << c.name; }

class MaterialAlpha : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(MaterialAlpha, DecidesModeAndSidednessWhateverCameIn) {
  const AlphaCase& c = GetParam();
  Data data = WithNodes(1);
  ovraglTF::Material material;
  material.pbrMetallicRoughness.baseColorFactor = c.baseColor;
  // Mode and sidedness come in different from what is expected, "MASK" and the opposite flag. The
  // test passes only when Add sets both itself, whatever the caller had chosen.
  material.alphaMode = "MASK";
  material.alphaCutoff = 0.25;
  material.doubleSided = !c.doubleSided;
  ASSERT_EQ(U::Add(data, material, 0), 0);
  // The decision is visible in the caller's record as well, not just in the stored one.
  EXPECT_EQ(material.doubleSided, c.doubleSided);
  const ovraglTF::Material& stored = data->model->materials[0];
  EXPECT_EQ(stored.alphaMode, c.alphaMode);
  EXPECT_EQ(stored.doubleSided, c.doubleSided);
  // The cutoff is passed through unchanged, although the "MASK" mode it belongs to was replaced.
  EXPECT_EQ(stored.alphaCutoff, 0.25);
  EXPECT_EQ(data->model->nodes[0].material, 0);
}

// NaN compares false with every number, so it is neither below nor above the threshold; the table
// settles that it counts as opaque.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The threshold is 0.999 and belongs to the opaque side: 0.999 stays "OPAQUE" and double-sided,
// while 0.9989 turns to "BLEND" and single-sided. A colour without a fourth entry is treated as
// fully opaque.
INSTANTIATE_TEST_SUITE_P(
    Records, MaterialAlpha,
    ::testing::Values(AlphaCase{"One", {1, 1, 1, 1.0}, "OPAQUE", true},
                      AlphaCase{"ExactlyThreshold", {1, 1, 1, 0.999}, "OPAQUE", true},
                      AlphaCase{"JustBelow", {1, 1, 1, 0.9989}, "BLEND", false},
                      AlphaCase{"Half", {0.2, 0.3, 0.4, 0.5}, "BLEND", false},
                      AlphaCase{"NotANumber", {1, 1, 1, kNaN}, "OPAQUE", true},
                      AlphaCase{"ThreeEntries", {0.1, 0.1, 0.1}, "OPAQUE", true},
                      AlphaCase{"NoEntries", {}, "OPAQUE", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Records, MaterialWithoutNodeChangesNoNode) {
  Data data = WithNodes(2);
  const auto before = data->model->nodes;
  ovraglTF::Material material;
  // Index 3 exists without resizing because tinygltf gives a new material four base colour
  // factors, all 1.
  material.pbrMetallicRoughness.baseColorFactor[3] = 0.5;
  EXPECT_EQ(U::Add(data, material, -1), 0);
  EXPECT_EQ(data->model->materials[0].alphaMode, "BLEND");
  // With node -1 the material is stored and judged as usual, but no node may start using it.
  EXPECT_TRUE(SameNodes(data->model->nodes, before));
}

// ---- Mesh material and node references ------------------------------------

struct MeshMaterialCase {
  int nodeMaterial, meshMaterial, expected;
};

void PrintTo(const MeshMaterialCase& c, std::ostream* os) {
  *os << "node " << c.nodeMaterial << ", mesh " << c.meshMaterial;
}

class MeshMaterial : public ::testing::TestWithParam<MeshMaterialCase> {};

// Just -1 stands for "not set". With material 5 on the node, a mesh arriving with -1 ends up with
// 5, but one arriving with -3 keeps -3, negative as it is.
TEST_P(MeshMaterial, OnlyMinusOneTakesTheNodes) {
  const MeshMaterialCase& c = GetParam();
  Data data = WithNodes(1);
  data->model->nodes[0].material = c.nodeMaterial;
  ovraglTF::Mesh mesh;
  mesh.material = c.meshMaterial;
  ASSERT_EQ(U::Add(data, mesh, 0), 0);
  EXPECT_EQ(data->model->meshes[0].material, c.expected);
  EXPECT_EQ(data->model->nodes[0].mesh, 0);
}

INSTANTIATE_TEST_SUITE_P(Records, MeshMaterial,
                         ::testing::Values(MeshMaterialCase{5, 2, 2}, MeshMaterialCase{5, -1, 5},
                                           MeshMaterialCase{-1, -1, -1}, MeshMaterialCase{5, -3, -3}),
                         ovratest::PrintedName());

// The rule above depends on this default: starting at 0, a mesh would claim the first material and
// never take its node's.
TEST(Records, NewMeshHasNoMaterial) { EXPECT_EQ(ovraglTF::Mesh().material, -1); }

// A node holds one mesh and one camera reference, so the last Add wins and the node points to 1.
// The replaced records stay in their lists, because removing them would shift the indices of those
// behind.
TEST(Records, LaterMeshOrCameraReplacesTheNodesReference) {
  Data data = WithNodes(1);
  ovraglTF::Mesh m0, m1;
  ovraglTF::Camera c0, c1;
  U::Add(data, m0, 0);
  EXPECT_EQ(U::Add(data, m1, 0), 1);
  U::Add(data, c0, 0);
  EXPECT_EQ(U::Add(data, c1, 0), 1);
  EXPECT_EQ(data->model->nodes[0].mesh, 1);
  EXPECT_EQ(data->model->nodes[0].camera, 1);
  EXPECT_EQ(data->model->meshes.size(), 2u);
  EXPECT_EQ(data->model->cameras.size(), 2u);
}

// ---- Node placement ---------------------------------------------------------

TEST(Nodes, FirstNodeIsARootAndTheSecondItsChild) {
  // A scene without nodes: the first node has to become its root, and the second must appear below
  // that root and not beside it.
  Data data = WithNodes(0);
  EXPECT_EQ(AddChild(data, -1), 0);
  EXPECT_EQ(AddChild(data, 0), 1);
  EXPECT_EQ(data->model->scenes[0].nodes, std::vector<int>{0});
  EXPECT_EQ(data->model->nodes[0].children, std::vector<int>{1});
  EXPECT_EQ(data->nodeCount, 2);
}

struct PlacementCase {
  const char* name;
  // Whether a first scene exists for a root to be listed in.
  bool scene;
  int parent;         // with two nodes already there
  bool inScene;       // the new node 2 becomes a root of the first scene
  int material;       // the new node's material afterwards (node 0 and 1 carry 4)
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, NegativeParentsAreRootsOtherBadParentsLeaveItUnwired) {
  const PlacementCase& c = GetParam();
  Data data = WithNodes(2, c.scene);
  // Both existing nodes carry 4, so a material wrongly taken from either would show as 4. The
  // expected -1 proves that a node without a valid parent inherits nothing.
  data->model->nodes[0].material = data->model->nodes[1].material = 4;
  const auto before = data->model->scenes;
  // Index and count are the same in all cases: a bad parent costs the node its wiring, not its
  // place in the list.
  EXPECT_EQ(AddChild(data, c.parent), 2);
  EXPECT_EQ(data->nodeCount, 3);
  ASSERT_EQ(data->model->nodes.size(), 3u);
  EXPECT_EQ(Referenced(*data->model, 2), c.inScene);
  if (c.inScene) {
    EXPECT_EQ(data->model->scenes[0].nodes.back(), 2);
  }
  // A missing scene is not made up for a root; the node then stays unlisted.
  EXPECT_EQ(data->model->scenes.size(), before.size());
  EXPECT_EQ(data->model->nodes[2].material, c.material);
}

// Two nodes exist, so 5 lies beyond the end. Parent 2 is the index the new node is about to get: a
// range check made after appending would accept it and make the node its own child.
INSTANTIATE_TEST_SUITE_P(Nodes, Placement,
                         ::testing::Values(PlacementCase{"MinusOne", true, -1, true, -1},
                                           PlacementCase{"MinusSeven", true, -7, true, -1},
                                           PlacementCase{"NoScene", false, -1, false, -1},
                                           PlacementCase{"BeyondTheEnd", true, 5, false, -1},
                                           PlacementCase{"ItsOwnIndex", true, 2, false, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct InheritCase {
  int arrives, expected;
};

void PrintTo(const InheritCase& c, std::ostream* os) { *os << "arrives with " << c.arrives; }

class ChildMaterial : public ::testing::TestWithParam<InheritCase> {};

TEST_P(ChildMaterial, OnlyMinusOneTakesTheParentsAtItsAdd) {
  Data data = WithNodes(1);
  data->model->nodes[0].material = 4;
  // The parent's material is 4 during this Add and becomes 6 afterwards. A node arriving with -1
  // must end with 4, which shows that the value is copied at that moment and not followed later.
  const int child = AddChild(data, 0, GetParam().arrives);
  data->model->nodes[0].material = 6;
  EXPECT_EQ(data->model->nodes[0].children, std::vector<int>{child});
  EXPECT_EQ(data->model->nodes[static_cast<std::size_t>(child)].material, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Nodes, ChildMaterial,
                         ::testing::Values(InheritCase{-1, 4}, InheritCase{2, 2}, InheritCase{-3, -3}),
                         ovratest::PrintedName());

// ---- Matrix -----------------------------------------------------------------

TEST(Nodes, MatrixIsWidenedExactlyInOrder) {
  Data data = WithNodes(2);
  data->model->nodes[1].matrix.assign(16, 0.0);
  float values[16];
  // The values 1 to 16 differ from each other, so a transposed or shifted copy cannot pass
  // unnoticed.
  for (int i = 0; i < 16; ++i) values[i] = static_cast<float>(i + 1);
  values[15] = 0.1f;
  EXPECT_EQ(U::Add(data, values, 1), 1);
  const std::vector<double>& matrix = data->model->nodes[1].matrix;
  ASSERT_EQ(matrix.size(), 16u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(matrix[static_cast<std::size_t>(i)], i + 1.0);
  // 0.1f is not the double 0.1. Widening keeps the float's exact value, written out here, and the
  // next check makes sure that nobody rounded it back to the shorter number.
  EXPECT_EQ(matrix[15], 0.100000001490116119384765625);
  EXPECT_NE(matrix[15], 0.1);
  // A matrix belongs to an existing node: this Add returns the index it was given and advances no
  // count.
  EXPECT_EQ(data->nodeCount, 2);
  EXPECT_TRUE(data->model->nodes[0].matrix.empty());
}

TEST(Nodes, MatrixOfAnyOtherLengthIsMadeSixteenLong) {
  Data data = WithNodes(2);
  // Too long on purpose, while node 0 below starts with no matrix at all; both must end with
  // exactly 16 entries and nothing left over from the nines.
  data->model->nodes[1].matrix.assign(20, 9.0);
  const float values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
  U::Add(data, values, 0);  // a node constructed without arguments: empty matrix
  U::Add(data, values, 1);
  for (const auto& node : data->model->nodes) {
    ASSERT_EQ(node.matrix.size(), 16u);
    // glTF stores matrices by column, so entries 12 to 14 are the translation, here 3, 4 and 5.
    EXPECT_EQ(node.matrix[12], 3.0);
    EXPECT_EQ(node.matrix[15], 1.0);
  }
}

// ---- Clone ------------------------------------------------------------------

// P (0) and S (1) with S: [A (2), B (3)], A: [C (4)], then fillers up to nodeCount 10.
class CloneTree : public ::testing::Test {
protected:
  // The constants P to C hold because of the order of these calls: two roots take 0 and 1, then A,
  // B and C take 2, 3 and 4. Adding a node earlier would shift them all.
  void SetUp() override {
    data = WithNodes(2);
    AddChild(data, S);  // A
    AddChild(data, S);  // B
    AddChild(data, A);  // C
    while (data->nodeCount < 10) AddChild(data, -1);
    auto& nodes = data->model->nodes;
    // Each field gets the node's index plus an offset of its own, so node 2 has mesh 22, camera
    // 32, material 42 and skin 52. A copy that mixes up fields or nodes is then visible from the
    // number alone. The meshes and cameras named do not exist.
    for (int i : {S, A, B, C}) {
      auto& n = nodes[static_cast<std::size_t>(i)];
      n.name = "node" + std::to_string(i);
      n.mesh = 20 + i;
      n.camera = 30 + i;
      n.matrix.assign(16, i);
      n.material = 40 + i;
      n.skin = 50 + i;
      n.extras = ovraglTF::Value(i);
    }
    // Given to C alone, so that the test can show that a translation is not carried over to a
    // copy.
    nodes[static_cast<std::size_t>(C)].translation = {1, 2, 3};
  }
  const ovraglTF::Node& at(int i) const { return data->model->nodes[static_cast<std::size_t>(i)]; }

  static constexpr int P = 0, S = 1, A = 2, B = 3, C = 4;
  Data data;
};

TEST_F(CloneTree, CopiesInPreOrderUnderTheParent) {
  ovraglTF::Node given;
  given.material = 5;
  given.extras = ovraglTF::Value(std::string("kept"));
  given.rotation = {0, 0, 0, 1};
  // The copies are numbered in the order they are visited, a node before its children: S becomes
  // 10, A 11, C 12 and B 13. That is why the children of 10 are 11 and 13, and why the count goes
  // from 10 to 14.
  EXPECT_EQ(U::Clone(data, given, S, P), 10);
  EXPECT_EQ(data->nodeCount, 14);
  ASSERT_EQ(data->model->nodes.size(), 14u);
  EXPECT_EQ(at(P).children.back(), 10);
  EXPECT_EQ(at(10).children, (std::vector<int>{11, 13}));
  EXPECT_EQ(at(11).children, std::vector<int>{12});
  EXPECT_TRUE(at(12).children.empty());
  EXPECT_TRUE(at(13).children.empty());
  // Copies share the meshes and cameras of their sources by index; no records are duplicated.
  EXPECT_TRUE(data->model->meshes.empty());
  EXPECT_TRUE(data->model->cameras.empty());

  const std::pair<int, int> copies[] = {{10, S}, {11, A}, {12, C}, {13, B}};
  for (auto [copy, source] : copies) {
    SCOPED_TRACE(copy);
    EXPECT_EQ(at(copy).mesh, at(source).mesh);
    EXPECT_EQ(at(copy).camera, at(source).camera);
    EXPECT_EQ(at(copy).name, at(source).name);
    EXPECT_EQ(at(copy).matrix, at(source).matrix);
  }
  // The given node keeps its own other fields; the copies below are fresh nodes.
  EXPECT_EQ(at(10).material, 5);
  EXPECT_EQ(at(10).extras.Get<std::string>(), "kept");
  EXPECT_EQ(at(10).rotation.size(), 4u);
  // Of the source's fields, mesh, camera, name and matrix are taken over, not the skin: S has 51,
  // and the copy keeps the -1 of the node passed in.
  EXPECT_EQ(at(10).skin, -1);
  for (int copy : {11, 12, 13}) {
    // Node 10 carries material 5, yet the copies below it stay at -1. Cloning does not apply the
    // inheritance from the parent that adding a child does.
    EXPECT_EQ(at(copy).material, -1);
    EXPECT_EQ(at(copy).skin, -1);
    EXPECT_TRUE(at(copy).extras.Type() == tinygltf::NULL_TYPE);
  }
  EXPECT_TRUE(at(12).translation.empty());
  // The clone hangs below P, so it must not be listed as a root too, or a viewer would draw it
  // twice.
  const std::vector<int>& roots = data->model->scenes[0].nodes;
  EXPECT_EQ(std::count(roots.begin(), roots.end(), 10), 0);
}

TEST_F(CloneTree, GivenChildrenComeFirstAndALeafGivesOneNode) {
  ovraglTF::Node given;
  // A child list already on the given node is kept and the copied children are put behind it: 9
  // first, then 11, the copy of C.
  given.children = {9};
  EXPECT_EQ(U::Clone(data, given, A, B), 10);
  EXPECT_EQ(at(10).children, (std::vector<int>{9, 11}));
  ovraglTF::Node leaf;
  // C has no children, so cloning it adds the one node 12 and brings the count from 12 to 13.
  EXPECT_EQ(U::Clone(data, leaf, C, P), 12);
  EXPECT_EQ(data->nodeCount, 13);
  EXPECT_EQ(data->model->nodes.size(), 13u);
}

// ---- Extras -----------------------------------------------------------------

TEST(Extras, ReplaceWhateverTheNodeHadByOneTextMember) {
  Data data = WithNodes(4);
  // Two members, one of them nested, give the call something to lose: afterwards the new key has
  // to be the sole one, so extras are replaced and not merged.
  data->model->nodes[3].extras = ovraglTF::Value(ovraglTF::Value::Object{
      {"a", ovraglTF::Value(1)}, {"b", ovraglTF::Value(ovraglTF::Value::Array{ovraglTF::Value(2.5)})}});
  const std::string text = "A-12", name = "partNumber";
  U::AddExtras(data, 3, text, name);
  EXPECT_EQ(text, "A-12");
  const ovraglTF::Value& extras = data->model->nodes[3].extras;
  ASSERT_TRUE(extras.IsObject());
  EXPECT_EQ(extras.Keys(), std::vector<std::string>{"partNumber"});
  EXPECT_EQ(extras.Get("partNumber").Get<std::string>(), "A-12");

  // The same holds between two calls: "color" removes the "partNumber" set before, so a node keeps
  // one text at a time.
  U::AddExtras(data, 3, "blue", "color");
  EXPECT_EQ(data->model->nodes[3].extras.Keys(), std::vector<std::string>{"color"});
  EXPECT_EQ(data->model->nodes[3].extras.Get("color").Get<std::string>(), "blue");
  EXPECT_EQ(data->nodeCount, 4);
}

TEST(Extras, TextsStayTextsAndEmptyOnesCount) {
  Data data = WithNodes(3);
  // Texts that look like a number or like JSON must be stored as strings and not be interpreted.
  // An empty name with an empty text still makes a member.
  U::AddExtras(data, 0, "12", "n");
  U::AddExtras(data, 1, "{\"x\": 1}", "json");
  U::AddExtras(data, 2, "", "");
  EXPECT_TRUE(data->model->nodes[0].extras.Get("n").IsString());
  EXPECT_EQ(data->model->nodes[0].extras.Get("n").Get<std::string>(), "12");
  EXPECT_EQ(data->model->nodes[1].extras.Get("json").Get<std::string>(), "{\"x\": 1}");
  ASSERT_EQ(data->model->nodes[2].extras.Keys(), std::vector<std::string>{""});
  EXPECT_EQ(data->model->nodes[2].extras.Get("").Get<std::string>(), "");
}

TEST(Extras, NegativeIndexChangesNothing) {
  Data data = WithNodes(2);
  // A copy of the nodes from before, because the calls return nothing that could tell a refusal
  // from a change.
  const auto before = data->model->nodes;
  U::AddExtras(data, -1, "x", "y");
  U::AddExtras(data, -9, "x", "y");
  EXPECT_TRUE(SameNodes(data->model->nodes, before));
}

// ---- Default camera ---------------------------------------------------------

TEST(DefaultCamera, FirstEmptyLeafAddsItLaterLeavesShareCameraZero) {
  Data data = WithNodes(3);
  // Node 1 has neither mesh nor child, and the model has no camera yet, so this call both creates
  // camera 0 and points the node to it.
  U::NoMeshInsertCamera(data, 1);
  ASSERT_EQ(data->cameraCount, 1);
  ASSERT_EQ(data->model->cameras.size(), 1u);
  const ovraglTF::Camera& camera = data->model->cameras[0];
  EXPECT_EQ(camera.type, "orthographic");
  EXPECT_TRUE(camera.name.empty());
  EXPECT_EQ(camera.orthographic.xmag, 1.0);
  EXPECT_EQ(camera.orthographic.ymag, 1.0);
  EXPECT_EQ(camera.orthographic.zfar, 1000.0);
  EXPECT_EQ(camera.orthographic.znear, 0.0);
  // The near distance is stored as -0.0, which compares equal to 0.0, so the check before this one
  // cannot see the sign and signbit has to.
  EXPECT_TRUE(std::signbit(camera.orthographic.znear));
  EXPECT_EQ(camera.perspective.aspectRatio, 0.0);
  EXPECT_EQ(camera.perspective.yfov, 0.0);
  EXPECT_EQ(camera.perspective.zfar, 0.0);
  EXPECT_EQ(camera.perspective.znear, 0.0);
  EXPECT_EQ(data->model->nodes[1].camera, 0);

  // A reference set before is overwritten: the node goes from 7 to 0, and no second camera is
  // added for it.
  data->model->nodes[2].camera = 7;
  U::NoMeshInsertCamera(data, 2);
  EXPECT_EQ(data->model->nodes[2].camera, 0);
  EXPECT_EQ(data->cameraCount, 1);
  EXPECT_EQ(data->model->cameras.size(), 1u);
}

TEST(DefaultCamera, ExistingFirstCameraIsUsedWhateverItIs) {
  Data data = WithNodes(1);
  ovraglTF::Camera perspective;
  perspective.type = "perspective";
  perspective.perspective.yfov = 0.8;
  U::Add(data, perspective, 0);
  // Two more cameras on the same node leave it at camera 2, so the step to 0 below is a visible
  // change.
  for (int i = 0; i < 2; ++i) {
    ovraglTF::Camera more;
    U::Add(data, more, 0);
  }
  ASSERT_EQ(data->model->nodes[0].camera, 2);
  U::NoMeshInsertCamera(data, 0);
  EXPECT_EQ(data->model->nodes[0].camera, 0);
  EXPECT_EQ(data->cameraCount, 3);
  // The first camera is used as it is, without being turned into the orthographic one that an
  // empty model would get.
  EXPECT_EQ(data->model->cameras[0].type, "perspective");
}

struct NotLeafCase {
  const char* name;
  // Anything but -1 counts as a mesh here, even -2 and even when no such mesh exists; the node is
  // then left without a camera.
  int mesh;
  bool child;
};

void PrintTo(const NotLeafCase& c, std::ostream* os) { *os << c.name; }

class NotAnEmptyLeaf : public ::testing::TestWithParam<NotLeafCase> {};

TEST_P(NotAnEmptyLeaf, IsLeftAlone) {
  Data data = WithNodes(1);
  data->model->nodes[0].mesh = GetParam().mesh;
  // Added before the copy of the nodes is taken, so that the comparison covers the child as well
  // as its parent.
  if (GetParam().child) AddChild(data, 0);
  const auto before = data->model->nodes;
  U::NoMeshInsertCamera(data, 0);
  EXPECT_TRUE(SameNodes(data->model->nodes, before));
  EXPECT_EQ(data->cameraCount, 0);
  EXPECT_TRUE(data->model->cameras.empty());
}

INSTANTIATE_TEST_SUITE_P(DefaultCamera, NotAnEmptyLeaf,
                         ::testing::Values(NotLeafCase{"MeshZero", 0, false}, NotLeafCase{"MeshFive", 5, false},
                                           NotLeafCase{"MeshMinusTwo", -2, false},
                                           NotLeafCase{"OneChild", -1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Bad input: no crash, no node touched -----------------------------------

struct BadNodeCall {
  const char* name;
  std::function<void(Data&, int)> call;  // with a node index that names no node
  int importData::*count;                // the count it still advances, or null
};

void PrintTo(const BadNodeCall& c, std::ostream* os) { *os << c.name; }

// The parameter is a pair, the call and the bad index, so each call is tried with each index.
class BadNodeIndex : public ::testing::TestWithParam<std::tuple<BadNodeCall, int>> {};

TEST_P(BadNodeIndex, TouchesNoNode) {
  const auto& [c, index] = GetParam();
  Data data = WithNodes(2);
  const auto before = data->model->nodes;
  c.call(data, index);
  EXPECT_TRUE(SameNodes(data->model->nodes, before));
  // Calls that append a record must still have done so, bringing the count to 1, even though the
  // node to attach it to was not found. The others add nothing and have a null pointer here.
  if (c.count) {
    EXPECT_EQ((*data).*c.count, 1);
  }
}

// Not zeros, so a matrix written to a node by mistake would differ from the empty one the node
// started with.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Six calls with three indices give 18 tests. Two nodes exist, so 2 is the first index past the
// end, 1000000 lies far beyond it, and -2 is a negative value other than the usual -1.
INSTANTIATE_TEST_SUITE_P(
    Mended, BadNodeIndex,
    ::testing::Combine(
        ::testing::Values(
            BadNodeCall{"Camera",
                        [](Data& d, int n) {
                          ovraglTF::Camera r;
                          EXPECT_EQ(U::Add(d, r, n), 0);
                        },
                        &importData::cameraCount},
            BadNodeCall{"Material",
                        [](Data& d, int n) {
                          ovraglTF::Material r;
                          EXPECT_EQ(U::Add(d, r, n), 0);
                          EXPECT_EQ(d->model->materials[0].alphaMode, "OPAQUE");
                        },
                        &importData::materialCount},
            BadNodeCall{"Mesh",
                        [](Data& d, int n) {
                          ovraglTF::Mesh r;
                          EXPECT_EQ(U::Add(d, r, n), 0);
                          // With no node to take a material from, the mesh stays at -1 and does
                          // not pick up some other value.
                          EXPECT_EQ(d->model->meshes[0].material, -1);
                        },
                        &importData::meshCount},
            BadNodeCall{"Matrix", [](Data& d, int n) { EXPECT_EQ(U::Add(d, kIdentity, n), n); }, nullptr},
            BadNodeCall{"Extras", [](Data& d, int n) { U::AddExtras(d, n, "v", "k"); }, nullptr},
            BadNodeCall{"DefaultCamera",
                        [](Data& d, int n) {
                          U::NoMeshInsertCamera(d, n);
                          EXPECT_EQ(d->cameraCount, 0);
                        },
                        nullptr}),
        ::testing::Values(-2, 2, 1000000)),
    [](const auto& info) {
      // Test names may not contain a minus sign, so the sign is spelled out: -2 gives
      // "CameraMinus2" and 2 gives "CameraAt2".
      const int index = std::get<1>(info.param);
      return std::string(std::get<0>(info.param).name) + (index < 0 ? "Minus" : "At") + std::to_string(std::abs(index));
    });

TEST(Mended, NullMatrixChangesNothing) {
  Data data = WithNodes(1);
  // The cast makes the argument a float pointer, which selects the matrix overload of Add. The
  // node's index comes back as usual, but no matrix is set.
  EXPECT_EQ(U::Add(data, static_cast<const float*>(nullptr), 0), 0);
  EXPECT_TRUE(data->model->nodes[0].matrix.empty());
}

TEST_F(CloneTree, ParentInsideTheSourceGivesAFiniteCopy) {
  ovraglTF::Node under, self;
  // The copy is hung below C, which is itself part of what is copied. If the source were followed
  // while it grows, the copy would contain itself without end; instead, the four nodes S, A, B and
  // C are copied as they were before the call.
  EXPECT_EQ(U::Clone(data, under, S, C), 10);  // C lies below S
  EXPECT_EQ(data->nodeCount, 14);
  EXPECT_EQ(at(C).children, std::vector<int>{10});
  // The source now has six nodes, A, C and the copies 10 to 13 below C, so the count goes from 14
  // to 20. The new copy 14 is attached to A itself but is not part of what was copied.
  EXPECT_EQ(U::Clone(data, self, A, A), 14);  // A now holds C, whose subtree holds the first copy
  EXPECT_EQ(data->nodeCount, 14 + 6);  // A, C and the four copies now below C
  EXPECT_EQ(at(A).children, (std::vector<int>{C, 14}));
  EXPECT_EQ(data->model->nodes.size(), static_cast<std::size_t>(data->nodeCount));
}

TEST_F(CloneTree, CycleInExistingDataIsNotFollowedTwice) {
  auto& nodes = data->model->nodes;
  // S leads to A, A to C and C back to S. Each source node may be copied once, so the result is
  // still four nodes. The indices 99 and -1 are dropped, which leaves the copy of C without
  // children.
  nodes[C].children = {S, 99, -1};  // S below itself, and indices that name no node
  ovraglTF::Node copy;
  EXPECT_EQ(U::Clone(data, copy, S, P), 10);
  EXPECT_EQ(data->nodeCount, 14);
  EXPECT_TRUE(at(12).children.empty());  // the copy of C
}

TEST_F(CloneTree, SourceOrParentNamingNoNodeAppendsNothing) {
  // Ten nodes exist, so 10 is the first index past the end. Unlike Add, Clone takes no parent of
  // -1 to mean a root: it needs a real node on both sides.
  const std::pair<int, int> calls[] = {{-1, P}, {10, P}, {S, -1}, {S, 10}};
  for (auto [source, parent] : calls) {
    ovraglTF::Node node;
    node.name = "unused";
    EXPECT_EQ(U::Clone(data, node, source, parent), -1);
    // A refused call must not have moved anything out of the caller's node, so it can still be
    // used.
    EXPECT_EQ(node.name, "unused");
  }
  EXPECT_EQ(data->nodeCount, 10);
  EXPECT_EQ(data->model->nodes.size(), 10u);
}

TEST(Mended, NoModelOrFullCountAppendsNothing) {
  // `empty` has counters but no model, while `none` is a null pointer; neither may be dereferenced
  // too far.
  Data empty = std::make_shared<importData>();
  Data none;
  ovraglTF::Buffer buffer;
  ovraglTF::Node node;
  EXPECT_EQ(U::Add(empty, buffer), -1);
  EXPECT_EQ(U::Add(none, node, -1), -1);
  // The matrix form returns the index it was given even here, so its result does not tell whether
  // anything was set, unlike the -1 of the calls that append.
  EXPECT_EQ(U::Add(none, kIdentity, 3), 3);
  U::AddExtras(none, 0, "v", "k");
  U::NoMeshInsertCamera(empty, 0);
  EXPECT_EQ(U::Clone(none, node, 0, 0), -1);
  EXPECT_EQ(empty->bufferCount, 0);

  Data full = WithNodes(1);
  // At the largest int there is no next count, and going on would overflow. The record is refused
  // with -1, and both counter and list stay as they are.
  full->bufferCount = std::numeric_limits<int>::max();
  // One below the limit leaves room for exactly one more node. The counter is set far ahead of the
  // list so that the limit is reached without billions of nodes.
  full->nodeCount = std::numeric_limits<int>::max() - 1;
  EXPECT_EQ(U::Add(full, buffer), -1);
  EXPECT_EQ(full->bufferCount, std::numeric_limits<int>::max());
  EXPECT_TRUE(full->model->buffers.empty());
  AddChild(full, 0);  // takes the last index
  // Cloning fails as a whole when the copies do not fit, so the model keeps the two nodes it had
  // and no partial tree is left behind.
  EXPECT_EQ(U::Clone(full, node, 0, 0), -1);  // no index is left for the copies
  EXPECT_EQ(full->model->nodes.size(), 2u);
}

}  // namespace
