// The web forms: edges, Draco and quantization through the tool on the CAD
// fixtures, read back by the glTF library and Draco's decoder.
#include <gtest/gtest.h>

#include <draco/compression/decode.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "CadFixtures.h"
#include "ToolSupport.h"

namespace {

using ovratest::Quoted;
using ovratest::TempDir;

// Runs the converter tool on two CAD fixtures and checks what it writes for the web: edge lines,
// Draco-compressed meshes, quantized positions and refused options. The suite writes both STEP
// files once into a shared temporary folder, and each successful conversion there gets an output
// name of its own. Plain and quantized results are loaded by the glTF library, while the Draco
// result goes through a small GLB reader and Draco's decoder. The Draco and quantization tests
// compare with a conversion lacking that option, matching meshes and primitives by index, so both
// runs must keep the same order.
class WebFiles : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_dir = std::make_unique<TempDir>();
    ovratest::WriteTestAssembly(*s_dir / "bench.step");
    ovratest::WriteLooseParts(*s_dir / "loose.step");
  }
  static void TearDownTestSuite() { s_dir.reset(); }

  // Converts a fixture with `options` into `output` and loads it.
  static tinygltf::Model Convert(const std::string& input, const std::string& options, const std::string& output,
                                 std::string* out = nullptr) {
    // The paths are quoted but the options are not, so one string can carry several options as
    // separate words.
    const ovratest::ToolRun run =
        ovratest::Tool(*s_dir, "convert " + options + " " + Quoted(*s_dir / input) + " " + Quoted(*s_dir / output));
    // A fatal ASSERT cannot be used in a function that returns a value, so after a failed run the
    // load below is still attempted.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    if (out) *out = run.out;
    return ovratest::Load(*s_dir / output);
  }

  // Static because gtest builds a new fixture object for each test, while the folder has to
  // outlive them all.
  static std::unique_ptr<TempDir> s_dir;
};

std::unique_ptr<TempDir> WebFiles::s_dir;

bool Has(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// --- edges ---------------------------------------------------------------------

// The edges of a LINES index list: the chains of segments between vertices
// where other than two segments meet, and the closed loops.
size_t Chains(const std::vector<uint32_t>& segments) {
  // Maps each vertex to the segments that touch it; segment s joins the indices at 2s and 2s + 1.
  std::map<uint32_t, std::vector<size_t>> incident;
  for (size_t s = 0; s < segments.size() / 2; ++s)
    for (uint32_t v : {segments[2 * s], segments[2 * s + 1]}) incident[v].push_back(s);
  std::vector<bool> used(segments.size() / 2, false);
  // Follows a chain from vertex v along segment s, marking segments as used, until it reaches a
  // vertex where the chain ends or a segment already taken. For the list 0 1 1 2 it starts at 0,
  // passes 1, which has two segments, and stops at 2, which has one: a single chain.
  const auto walk = [&](uint32_t v, size_t s) {
    while (!used[s]) {
      used[s] = true;
      const uint32_t w = segments[2 * s] == v ? segments[2 * s + 1] : segments[2 * s];
      const std::vector<size_t>& next = incident[w];
      if (next.size() != 2) return;
      // Exactly two segments meet here, so the one that is not s continues the chain.
      s = next[0] == s ? next[1] : next[0];
      v = w;
    }
  };
  size_t found = 0;
  for (const auto& [v, list] : incident) {
    // Chains with ends are walked first, from their ends. Starting in the middle of one would walk
    // only one side and count the rest as another chain.
    if (list.size() == 2) continue;
    for (size_t s : list)
      if (!used[s]) ++found, walk(v, s);
  }
  // What is still unused has two segments at every vertex, so it can only be closed loops, such as
  // a circle. Any segment will do as the start, and the walk ends when it comes back to it.
  for (size_t s = 0; s < used.size(); ++s)
    if (!used[s]) ++found, walk(segments[2 * s], s);
  return found;
}

TEST_F(WebFiles, EdgesAreTheBoxsTwelveAndTheCylindersTwoOnTheTrianglesVertices) {
  std::string out;
  const tinygltf::Model model = Convert("loose.step", "-v --edges", "loose.glb", &out);
  EXPECT_NE(out.find("14 edges"), std::string::npos) << out;
  // A multiset keeps the count of each part without depending on the order of the meshes.
  std::multiset<size_t> edges;
  std::set<int> edgeMaterials;
  for (const tinygltf::Mesh& mesh : model.meshes) {
    std::set<std::array<float, 3>> corners;
    // Checked only after the loop over the primitives, because the lines may come before the
    // triangles whose corners they are compared with.
    const tinygltf::Primitive* lines = nullptr;
    for (const auto& primitive : mesh.primitives) {
      if (primitive.mode == TINYGLTF_MODE_LINE) {
        EXPECT_EQ(lines, nullptr) << "one line primitive a part";
        lines = &primitive;
        continue;
      }
      const std::vector<float> xyz = ovratest::Floats(model, primitive.attributes.at("POSITION"));
      for (size_t i = 0; i < xyz.size(); i += 3) corners.insert({xyz[i], xyz[i + 1], xyz[i + 2]});
    }
    ASSERT_NE(lines, nullptr) << mesh.name;
    edgeMaterials.insert(lines->material);
    const int position = lines->attributes.at("POSITION");
    ovratest::ExpectExactBounds(model, position);
    const std::vector<float> xyz = ovratest::Floats(model, position);
    const std::vector<uint32_t> segments = ovratest::Indices(model, lines->indices);
    ASSERT_EQ(segments.size() % 2, 0u);
    edges.insert(Chains(segments));
    // Edges that meet share the vertex there: the box's 8 corners, no more.
    if (Chains(segments) == 12) {
      // Each corner ends three edges; if every edge had its own two ends there would be 24
      // vertices.
      EXPECT_EQ(xyz.size() / 3, 8u);
    }
    // The lines lie on the triangles' own vertices, so they meet the faces exactly.
    for (size_t i = 0; i < xyz.size(); i += 3)
      EXPECT_TRUE(corners.count({xyz[i], xyz[i + 1], xyz[i + 2]})) << mesh.name << " vertex " << i / 3;
    // Ordering the two indices makes a segment and its reverse the same pair, so an edge drawn
    // twice in either direction fails.
    std::set<std::pair<uint32_t, uint32_t>> distinct;
    for (size_t s = 0; s < segments.size(); s += 2)
      EXPECT_TRUE(distinct.emplace(std::min(segments[s], segments[s + 1]), std::max(segments[s], segments[s + 1])).second);
  }
  EXPECT_EQ(edges, (std::multiset<size_t>{2, 12}));  // the rod's seam left out
  // Both parts' lines must refer to one shared material.
  ASSERT_EQ(edgeMaterials.size(), 1u);
  const tinygltf::Material& dark = model.materials.at(*edgeMaterials.begin());
  EXPECT_EQ(dark.name, "cad-edges");
  EXPECT_LT(dark.pbrMetallicRoughness.baseColorFactor.at(0), 0.2);
}

// --- Draco ---------------------------------------------------------------------

// A GLB's JSON and binary chunks, read as any reader does: the glTF
// library refuses accessors without a view unless it decodes Draco itself.
struct Glb {
  explicit Glb(const std::string& path) {
    const std::string bytes = ovratest::ReadBytes(path);
    uint32_t length = 0;
    // The file header takes 12 bytes, then the JSON chunk has a 4-byte length, a 4-byte type and
    // its text from byte 20. The length is copied as stored, which needs a little-endian machine.
    std::memcpy(&length, bytes.data() + 12, 4);
    json = nlohmann::json::parse(bytes.substr(20, length));
    uint32_t binary = 0;
    // The binary chunk's own length and type follow the JSON. With 100 bytes of JSON, its length
    // is at 120 and its data starts at 128.
    std::memcpy(&binary, bytes.data() + 20 + length, 4);
    bin = bytes.substr(28 + length, binary);
  }
  nlohmann::json json;
  std::string bin;
};

// After a failed decode the counts stay 0 and the bounds stay empty, so the comparisons with the
// accessors fail too.
struct Decoded {
  uint32_t points = 0, faces = 0;
  std::vector<double> min, max;
};

// Decodes one compressed buffer view and measures its positions. The id is the one stored in the
// primitive's extension, a Draco unique id and not an index into the attributes.
Decoded Decode(const Glb& glb, int view, int positionId) {
  const nlohmann::json& record = glb.json["bufferViews"].at(view);
  draco::DecoderBuffer buffer;
  // The buffer only points into the GLB's bytes, so the Glb must outlive the decoding. An absent
  // byteOffset means 0 in glTF.
  buffer.Init(glb.bin.data() + record.value("byteOffset", 0), record["byteLength"].get<size_t>());
  draco::Decoder decoder;
  auto decoded = decoder.DecodeMeshFromBuffer(&buffer);
  EXPECT_TRUE(decoded.ok());
  Decoded result;
  if (!decoded.ok()) return result;
  const std::unique_ptr<draco::Mesh> mesh = std::move(decoded).value();
  result.points = mesh->num_points();
  result.faces = mesh->num_faces();
  const draco::PointAttribute* position = mesh->GetAttributeByUniqueId(positionId);
  EXPECT_NE(position, nullptr);
  if (!position) return result;
  result.min.assign(3, HUGE_VAL);
  result.max.assign(3, -HUGE_VAL);
  for (uint32_t p = 0; p < result.points; ++p) {
    float xyz[3];
    // Points can share one attribute value, so the point index has to be mapped to a value index
    // before reading.
    position->ConvertValue<float, 3>(position->mapped_index(draco::PointIndex(p)), xyz);
    for (int c = 0; c < 3; ++c) result.min[c] = std::min(result.min[c], double(xyz[c]));
    for (int c = 0; c < 3; ++c) result.max[c] = std::max(result.max[c], double(xyz[c]));
  }
  return result;
}

TEST_F(WebFiles, DracoCompressesEachSharedMeshOnceAndItsAccessorsDescribeTheDecodedData) {
  const tinygltf::Model plain = Convert("bench.step", "", "bench.glb");
  // Runs the tool directly, since Convert would also load the result with the glTF library.
  const ovratest::ToolRun run = ovratest::Tool(
      *s_dir, "convert --compress draco " + Quoted(*s_dir / "bench.step") + " " + Quoted(*s_dir / "bench-draco.glb"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Glb glb(*s_dir / "bench-draco.glb");
  const nlohmann::json& model = glb.json;
  for (const char* list : {"extensionsUsed", "extensionsRequired"})
    EXPECT_EQ(model[list], nlohmann::json::array({"KHR_draco_mesh_compression"})) << list;
  ASSERT_EQ(model["meshes"].size(), plain.meshes.size());
  // Primitives that share data name the same position accessor in the plain file and the same
  // buffer view in the Draco one, so the sizes of these two sets can be compared.
  std::set<int> plainData, views;
  for (const auto& mesh : plain.meshes)
    for (const auto& primitive : mesh.primitives) plainData.insert(primitive.attributes.at("POSITION"));
  size_t triangles = 0, plainTriangles = 0;
  for (size_t m = 0; m < plain.meshes.size(); ++m) {
    const nlohmann::json& primitives = model["meshes"][m]["primitives"];
    ASSERT_EQ(primitives.size(), plain.meshes[m].primitives.size());
    for (size_t p = 0; p < primitives.size(); ++p) {
      const nlohmann::json& primitive = primitives[p];
      EXPECT_EQ(primitive["material"], plain.meshes[m].primitives[p].material);
      const nlohmann::json& extension = primitive["extensions"]["KHR_draco_mesh_compression"];
      ASSERT_TRUE(extension.is_object());
      views.insert(extension["bufferView"].get<int>());
      const nlohmann::json& position = model["accessors"][primitive["attributes"]["POSITION"].get<int>()];
      const nlohmann::json& normal = model["accessors"][primitive["attributes"]["NORMAL"].get<int>()];
      const nlohmann::json& indices = model["accessors"][primitive["indices"].get<int>()];
      // Without a view the accessor only describes the data, so no uncompressed copy is referenced
      // beside the Draco one.
      for (const auto* accessor : {&position, &normal, &indices}) EXPECT_FALSE(accessor->contains("bufferView"));
      const Decoded decoded = Decode(glb, extension["bufferView"], extension["attributes"]["POSITION"]);
      EXPECT_EQ(position["count"], decoded.points);
      EXPECT_EQ(normal["count"], decoded.points);
      EXPECT_EQ(indices["count"], size_t(decoded.faces) * 3);
      // The bounds are compared exactly: they must come from the decoded positions, not from the
      // ones before compression, which differ slightly.
      EXPECT_EQ(position["min"].get<std::vector<double>>(), decoded.min);
      EXPECT_EQ(position["max"].get<std::vector<double>>(), decoded.max);
      triangles += indices["count"].get<size_t>() / 3;
      plainTriangles += plain.accessors.at(plain.meshes[m].primitives[p].indices).count / 3;
    }
  }
  EXPECT_EQ(views.size(), plainData.size());  // the pins' data once, for all their meshes
  // Compression may merge or reorder points, but must not lose a triangle.
  EXPECT_EQ(triangles, plainTriangles);
}

// --- quantization --------------------------------------------------------------

std::vector<uint16_t> Shorts(const tinygltf::Model& model, int index) {
  const tinygltf::Accessor& accessor = model.accessors.at(index);
  const tinygltf::BufferView& view = model.bufferViews.at(accessor.bufferView);
  const unsigned char* base = model.buffers.at(view.buffer).data.data() + view.byteOffset + accessor.byteOffset;
  std::vector<uint16_t> values(accessor.count * 3);
  // Copies three 16-bit values, 6 bytes, from each vertex and skips any padding up to the stride.
  // The view must state its stride, because with 0 every vertex would read the first one.
  for (size_t i = 0; i < accessor.count; ++i) std::memcpy(&values[3 * i], base + i * view.byteStride, 6);
  return values;
}

TEST_F(WebFiles, QuantizedPositionsLieWithinAStepOfThePlainOnesWhereTheNodesPlaceThem) {
  const tinygltf::Model plain = Convert("bench.step", "--edges", "bench-edges.glb");
  const tinygltf::Model model = Convert("bench.step", "--edges --quantize", "bench-quantized.gltf");
  EXPECT_TRUE(Has(model.extensionsRequired, "KHR_mesh_quantization"));
  std::map<int, ovratest::Matrix> plainWorld;  // by mesh: the first node showing it
  // emplace keeps the first entry for a mesh, matching the loop below, which also checks a mesh at
  // the first node that shows it.
  for (const auto& placed : ovratest::PlacedNodes(plain)) plainWorld.emplace(plain.nodes[placed.node].mesh, placed.world);
  std::set<int> checked;
  for (const auto& placed : ovratest::PlacedNodes(model)) {
    const int m = model.nodes[placed.node].mesh;
    // Nodes without a mesh are skipped before the insert, so -1 never enters the set that is
    // counted at the end.
    if (m < 0 || !checked.insert(m).second) continue;
    for (size_t p = 0; p < model.meshes[m].primitives.size(); ++p) {
      const int position = model.meshes[m].primitives[p].attributes.at("POSITION");
      const tinygltf::Accessor& accessor = model.accessors.at(position);
      ASSERT_EQ(accessor.componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
      EXPECT_TRUE(accessor.normalized);
      const std::vector<uint16_t> stored = Shorts(model, position);
      const tinygltf::Primitive& source = plain.meshes[m].primitives[p];
      const std::vector<float> original = ovratest::Floats(plain, source.attributes.at("POSITION"));
      EXPECT_LE(stored.size(), original.size());  // corners made equal are welded
      for (size_t c = 0; c < 3; ++c) {  // min and max are the stored values' bounds
        uint16_t lo = 65535, hi = 0;
        for (size_t i = c; i < stored.size(); i += 3) lo = std::min(lo, stored[i]), hi = std::max(hi, stored[i]);
        EXPECT_EQ(accessor.minValues.at(c), lo);
        EXPECT_EQ(accessor.maxValues.at(c), hi);
      }
      // Corner by corner, in the same order: one step of the 100 mm part in
      // metres, half of it on each axis.
      const std::vector<uint32_t> corners = ovratest::Indices(model, model.meshes[m].primitives[p].indices);
      const std::vector<uint32_t> plainCorners = ovratest::Indices(plain, source.indices);
      ASSERT_EQ(corners.size(), plainCorners.size());
      // One step is 0.1 / 65535, about 1.53e-6 m. Half a step on all three axes gives a distance
      // of about 1.32e-6, and 1e-7 is added for float rounding.
      const double tolerance = 0.1 / 65535 * std::sqrt(3) / 2 + 1e-7;
      for (size_t k = 0; k < corners.size(); ++k) {
        // Compared through the indices, because welding renumbers the vertices and the two vertex
        // lists no longer line up.
        const uint16_t* q = &stored.at(3 * corners[k]);
        // A normalized 16-bit value stands for q / 65535, from 0 to 1; the node's matrix brings it
        // back to its size and place.
        const float unit[3] = {q[0] / 65535.0f, q[1] / 65535.0f, q[2] / 65535.0f};
        const ovratest::Point found = ovratest::Apply(placed.world, unit);
        const ovratest::Point expected = ovratest::Apply(plainWorld.at(m), &original.at(3 * plainCorners[k]));
        EXPECT_LT(std::hypot(found[0] - expected[0], found[1] - expected[1], found[2] - expected[2]), tolerance)
            << model.meshes[m].name << " corner " << k;
      }
    }
  }
  // Guards against a mesh that no node shows, which the loop would pass over in silence.
  EXPECT_EQ(checked.size(), plain.meshes.size());
}

TEST_F(WebFiles, OptionsThatCannotGoTogetherAreRefusedAsUsage) {
  const struct {
    const char* options;
    const char* reason;
  } cases[] = {
      {"--compress draco --quantize", "excludes"},
      {"--compress draco --quantize-normal 2", "not in range"},
      {"--compress meshopt", "takes draco"},
  };
  // All cases aim at the same output name, so a file left behind by one would also fail those
  // after it.
  for (const auto& c : cases) {
    const ovratest::ToolRun run = ovratest::Tool(
        *s_dir, std::string("convert ") + c.options + " " + Quoted(*s_dir / "bench.step") + " " + Quoted(*s_dir / "x.glb"));
    EXPECT_EQ(run.exitCode, 2) << c.options;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.options << ": " << run.err;
    EXPECT_FALSE(std::filesystem::exists(*s_dir / "x.glb")) << c.options;
  }
}

}  // namespace
