// The web forms' rewrite: its rules for nodes and primitives on models made
// in code.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "OVRAGLTFUtilities.h"
#include "WebModel.h"

namespace {

using U = OVRAGLTFUtilities;

// --- the rewrite on models made in code -----------------------------------------

struct Built {
  // Each instance owns a separate model with one empty scene, so a test can hold source and target
  // side by side.
  std::shared_ptr<importData> data = std::make_shared<importData>();
  Built() {
    data->model = std::make_shared<ovraglTF::Model>();
    data->model->scenes.emplace_back();
  }
};

// One triangle of float positions, `extra` attributes beside them.
int AddTriangleMesh(std::shared_ptr<importData>& data, int node, const std::vector<std::string>& extra = {}) {
  // The corners are (0,0,0), (2,0,0) and (0,4,0): nine floats, 36 bytes. Buffer, view and accessor
  // are added in this order because each refers to the index of the one before.
  ovraglTF::Buffer buffer;
  const float xyz[9] = {0, 0, 0, 2, 0, 0, 0, 4, 0};
  buffer.data.assign(reinterpret_cast<const unsigned char*>(xyz), reinterpret_cast<const unsigned char*>(xyz) + 36);
  const int b = U::Add(data, buffer);
  ovraglTF::BufferView view;
  view.buffer = b;
  view.byteLength = 36;
  const int v = U::Add(data, view);
  ovraglTF::Accessor accessor;
  accessor.bufferView = v;
  accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  accessor.type = TINYGLTF_TYPE_VEC3;
  accessor.count = 3;
  // Must agree with the floats above, since they are written by hand and not computed.
  accessor.minValues = {0, 0, 0};
  accessor.maxValues = {2, 4, 0};
  const int a = U::Add(data, accessor);
  ovraglTF::Mesh mesh;
  tinygltf::Primitive primitive;
  primitive.attributes["POSITION"] = a;
  // The extra attributes reuse the position accessor; these tests depend on their names, not on
  // their values.
  for (const std::string& name : extra) primitive.attributes[name] = a;
  mesh.primitives.push_back(primitive);
  return U::Add(data, mesh, node);
}

TEST(WebModel, AMeshOnANodeWithChildrenMovesToANodeOfItsOwnThatCarriesTheDequantization) {
  Built source;
  ovraglTF::Node parent, child;
  parent.name = "parent";
  // Matrices are stored by columns, so the last four values hold the translation (5, 6, 7).
  parent.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  const int p = U::Add(source.data, parent, -1);
  child.name = "child";
  U::Add(source.data, child, p);
  AddTriangleMesh(source.data, p);
  Built target;
  ovra::web::WebOptions options;
  options.quantize = true;
  const int root = ovra::web::BuildWebModel(source.data, p, target.data, options);
  const ovraglTF::Model& model = *target.data->model;
  ASSERT_EQ(root, 0);
  ASSERT_EQ(model.nodes.size(), 3u);
  const ovraglTF::Node& top = model.nodes[0];
  EXPECT_EQ(top.mesh, -1);
  EXPECT_EQ(top.matrix, (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}));
  // The node made for the mesh comes before the source's own child, which moves to index 2.
  ASSERT_EQ(top.children, (std::vector<int>{1, 2}));
  const ovraglTF::Node& holder = model.nodes[1];
  EXPECT_EQ(holder.mesh, 0);
  // The triangle's cube: from the origin, 4 on every side.
  EXPECT_EQ(holder.matrix, (std::vector<double>{4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}));
  EXPECT_EQ(model.nodes[2].name, "child");
  // The cube's side is 4, so x = 2 becomes 2 / 4 * 65535 = 32767.5, rounded to 32768, and y = 4
  // becomes 65535.
  EXPECT_EQ(model.accessors.at(model.meshes[0].primitives[0].attributes.at("POSITION")).maxValues,
            (std::vector<double>{32768, 65535, 0}));
}

TEST(WebModel, APrimitiveWithOtherAttributesIsCopiedAndItsNodeKeepsItsMatrix) {
  Built source;
  ovraglTF::Node node;
  const int n = U::Add(source.data, node, -1);
  AddTriangleMesh(source.data, n, {"TEXCOORD_0"});
  Built target;
  ovra::web::WebOptions options;
  options.quantize = true;
  ovra::web::BuildWebModel(source.data, n, target.data, options);
  const ovraglTF::Model& model = *target.data->model;
  ASSERT_EQ(model.nodes.size(), 1u);
  // Positions left as floats need no scaling, so no matrix is added even though quantization was
  // asked for.
  EXPECT_TRUE(model.nodes[0].matrix.empty());
  const auto& primitive = model.meshes.at(0).primitives.at(0);
  EXPECT_EQ(model.accessors.at(primitive.attributes.at("POSITION")).componentType, TINYGLTF_COMPONENT_TYPE_FLOAT);
  EXPECT_TRUE(model.extensionsRequired.empty());
}

// Data that does not fit its view or its vertices: the primitive is copied
// as it stands, never read past its bytes, and gets neither extension.
struct Broken {
  const char* name;
  // A plain function pointer, so the lambdas that fill it cannot capture anything.
  void (*breakIt)(ovraglTF::Model&);
};

class BrokenData : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenData, IsCopiedUnread) {
  Built source;
  ovraglTF::Node node;
  const int n = U::Add(source.data, node, -1);
  AddTriangleMesh(source.data, n);
  ovraglTF::Accessor indices;
  indices.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
  indices.type = TINYGLTF_TYPE_SCALAR;
  ovraglTF::BufferView view;
  // The indices borrow the first 12 bytes of the position buffer. Those are three floats of zero,
  // which read as the indices 0, 0, 0, so the data is valid until a case breaks it.
  view.buffer = 0;
  view.byteOffset = 0;
  view.byteLength = 12;
  indices.bufferView = U::Add(source.data, view);
  indices.count = 3;
  source.data->model->meshes[0].primitives[0].indices = U::Add(source.data, indices);
  // Breaks the model only after it is complete, so each case differs from valid data by its own
  // change.
  GetParam().breakIt(*source.data->model);
  for (const auto compression : {ovra::web::Compression::Draco, ovra::web::Compression::None}) {
    Built copy;
    *copy.data->model = *source.data->model;
    // The count is kept beside the model and not in it, so copying the model alone would leave it
    // behind.
    copy.data->accessorCount = source.data->accessorCount;
    Built target;
    ovra::web::WebOptions options;
    options.compression = compression;
    // Each pass tries one of the two forms alone: Draco first, then quantization without
    // compression.
    options.quantize = compression == ovra::web::Compression::None;
    ovra::web::BuildWebModel(copy.data, n, target.data, options);
    const ovraglTF::Model& model = *target.data->model;
    const auto& primitive = model.meshes.at(0).primitives.at(0);
    EXPECT_TRUE(primitive.extensions.empty());
    EXPECT_TRUE(model.extensionsRequired.empty());
    EXPECT_EQ(model.accessors.at(primitive.attributes.at("POSITION")).componentType, TINYGLTF_COMPONENT_TYPE_FLOAT);
  }
}

// In the first case 1000 vertices of 12 bytes would need 12000 bytes where the view has 36. In the
// second, the view would run from byte 30 to 66 in a buffer of 36.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenData,
    ::testing::Values(Broken{"MoreVerticesThanBytes", [](ovraglTF::Model& m) { m.accessors[0].count = 1000; }},
                      Broken{"ViewPastTheBuffer", [](ovraglTF::Model& m) { m.bufferViews[0].byteOffset = 30; }},
                      Broken{"IndexPastTheVertices", [](ovraglTF::Model& m) {
                               // The triangle has vertices 0 to 2, so 7 points past them while the
                               // index bytes themselves still fit their view.
                               const uint32_t corners[3] = {0, 1, 7};
                               std::memcpy(m.buffers[0].data.data(), corners, sizeof corners);
                               m.bufferViews[1].buffer = 0;
                               // Positions and indices can no longer share bytes once real indices
                               // are written, so the positions move to buffer 1, which is appended
                               // just below.
                               m.bufferViews[0].buffer = 1;
                               m.buffers.push_back(m.buffers[0]);
                               const float xyz[9] = {0, 0, 0, 2, 0, 0, 0, 4, 0};
                               // The copied buffer starts with the index bytes, so the positions
                               // are written again to leave the bad index as the only fault.
                               std::memcpy(m.buffers[1].data.data(), xyz, sizeof xyz);
                             }}),
    [](const ::testing::TestParamInfo<Broken>& info) { return std::string(info.param.name); });

}  // namespace
