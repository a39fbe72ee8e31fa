// Saving a document: the files in both forms, read back by hand and with the
// glTF library's loader, and the failures that must leave no broken file.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "validator/SampleModels.h"

namespace {

using nlohmann::json;
using ovratest::HostDocument;
using ovratest::ListDir;
using ovratest::ReadBytes;
using ovratest::TempDir;

// Assembles the number from the highest byte down, so 02 00 00 00 gives 2 on a host of either byte
// order. A read past the end makes at() throw, which fails the test instead of returning stray
// memory.
uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | uint8_t(bytes.at(at + size_t(i)));
  return value;
}

// A GLB taken apart by hand: the JSON text without its padding and the BIN
// chunk's data with its padding.
struct Glb {
  // ParseGlb fills these fields as it goes, so after a failed parse they hold only what was
  // reached before the failure.
  std::string json;
  bool hasBin = false;
  std::string bin;
};

::testing::AssertionResult ParseGlb(const std::string& bytes, Glb& glb) {
  // 20 bytes are the 12-byte file header plus the 8-byte header of the JSON chunk. Checking them
  // first makes the fixed reads at offsets 4 to 16 valid.
  if (bytes.size() < 20 || bytes.compare(0, 4, "glTF") != 0) return ::testing::AssertionFailure() << "no GLB header";
  if (Le32(bytes, 4) != 2) return ::testing::AssertionFailure() << "version " << Le32(bytes, 4);
  if (Le32(bytes, 8) != bytes.size()) return ::testing::AssertionFailure() << "total length " << Le32(bytes, 8);
  const uint32_t jsonLength = Le32(bytes, 12);
  // A chunk length must be a multiple of 4. The type constant is the text JSON read as a
  // little-endian number: 4A 53 4F 4E in file order.
  if (jsonLength % 4 || Le32(bytes, 16) != 0x4E4F534A) return ::testing::AssertionFailure() << "JSON chunk header";
  const std::string chunk = bytes.substr(20, jsonLength);
  // For 27 bytes of JSON and one space, end is 27 and the padding is 1. For a chunk of spaces
  // alone, npos + 1 wraps to 0, so the whole chunk counts as padding.
  const size_t end = chunk.find_last_not_of(' ') + 1;
  if (chunk.size() - end >= 4) return ::testing::AssertionFailure() << "JSON padding longer than 3";
  glb.json = chunk.substr(0, end);
  // A JSON length larger than the file is not caught by substr, which merely clips. It puts this
  // offset past the end, so no BIN chunk is looked for and the last check reports the mismatch.
  size_t at = 20 + size_t(jsonLength);
  glb.hasBin = at < bytes.size();
  if (glb.hasBin) {
    const uint32_t binLength = Le32(bytes, at);
    if (binLength % 4 || Le32(bytes, at + 4) != 0x004E4942) return ::testing::AssertionFailure() << "BIN chunk header";
    // The padding stays in, because nothing in the chunk itself tells padding from data. The tests
    // compare against the bytes they stored plus the expected zeros.
    glb.bin = bytes.substr(at + 8, binLength);
    at += 8 + size_t(binLength);
  }
  // Catches both trailing bytes and a declared chunk length that runs past the end of the file.
  if (at != bytes.size()) return ::testing::AssertionFailure() << "bytes after the last chunk";
  return ::testing::AssertionSuccess();
}

// Decides by content, not by name, so the tests can check the form a name led to. A file shorter
// than four bytes compares unequal and counts as not GLB.
bool IsGlb(const std::string& path) { return ReadBytes(path).compare(0, 4, "glTF") == 0; }

// The JSON of either form.
json JsonOf(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  Glb glb;
  if (bytes.compare(0, 4, "glTF") != 0) return json::parse(bytes);
  // EXPECT, since ASSERT can only be used in functions returning void. If the container is broken
  // before its JSON was taken, the parse below throws on the empty text and ends the test.
  EXPECT_TRUE(ParseGlb(bytes, glb));
  return json::parse(glb.json);
}

// Reads the file as a separate glTF consumer would. A failed load is recorded as a test failure,
// and the caller goes on with whatever the model holds, so callers assert list sizes before
// indexing without at().
tinygltf::Model Load(const std::string& path) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string error, warning;
  // The loader has one entry point per form. Choosing by content lets files named "model" or
  // "model.gltf.bak" load too.
  const bool loaded = IsGlb(path) ? loader.LoadBinaryFromFile(&model, &error, &warning, path)
                                  : loader.LoadASCIIFromFile(&model, &error, &warning, path);
  EXPECT_TRUE(loaded) << path << ": " << error;
  return model;
}

// Gives each test its own folder and an empty model. A test fills or replaces the data, saves it
// through a document and then examines the folder, the file's bytes and the model that was saved.
class Save : public ::testing::Test {
protected:
  OVRAResult SaveAs(const std::string& name) { return SaveTo(dir / name); }
  // Builds a new document for each call, so one model can be saved repeatedly without a document
  // carrying state from one save to the next. Path and data must both be set before DoSave.
  OVRAResult SaveTo(const std::string& path) {
    HostDocument doc;
    doc.SetPath(path);
    doc->SetImportData(data);
    return doc->DoSave();
  }
  // Looks through the data pointer at each call, so after a test assigns another model this
  // returns the new one. A reference taken earlier does not follow.
  ovraglTF::Model& model() { return *data->model; }

  TempDir dir;
  std::shared_ptr<importData> data = ovrasamples::EmptyImportData();
};

// --- Forms -----------------------------------------------------------------

struct FormCase {
  const char* name;
  bool glb;
};

class SaveForm : public Save, public ::testing::WithParamInterface<FormCase> {};

// Checks the written form by content, then loads the file to show that the chosen form is also a
// complete one.
TEST_P(SaveForm, LastExtensionChoosesTheForm) {
  data = ovrasamples::Assembly();
  ASSERT_EQ(SaveAs(GetParam().name), 0);
  // Comparing the whole folder listing, not just testing for the file, also catches a temporary
  // file left behind.
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{GetParam().name}) << "one file, nothing beside it";
  EXPECT_EQ(IsGlb(dir / GetParam().name), GetParam().glb);
  EXPECT_EQ(Load(dir / GetParam().name).nodes.size(), 6u);
}

// Only a last extension of gltf, in whatever case, gives the JSON form. No extension at all, or
// .bak after .gltf, gives GLB.
INSTANTIATE_TEST_SUITE_P(Names, SaveForm,
                         ::testing::Values(FormCase{"model.gltf", false}, FormCase{"model.GLTF", false},
                                           FormCase{"model.glTF", false}, FormCase{"model.glb", true},
                                           FormCase{"model.GLB", true}, FormCase{"model", true},
                                           FormCase{"model.gltf.bak", true}),
                         [](const auto& info) { return ovratest::ReadableName(info.param.name); });

TEST_F(Save, EmptyModelHoldsOnlyTheAssetVersion) {
  ASSERT_EQ(SaveAs("empty.gltf"), 0);
  // Every line, the last one too, ends as the platform's text files end theirs.
  EXPECT_EQ(ReadBytes(dir / "empty.gltf"), ovratest::PlatformLines("{\n  \"asset\": {\n    \"version\": \"2.0\"\n  }\n}\n"));

  ASSERT_EQ(SaveAs("empty.glb"), 0);
  const std::string bytes = ReadBytes(dir / "empty.glb");
  Glb glb;
  ASSERT_TRUE(ParseGlb(bytes, glb));
  // The GLB holds the compact text, while the JSON form above is indented and ends with a line
  // break.
  EXPECT_EQ(glb.json, R"({"asset":{"version":"2.0"}})");
  EXPECT_FALSE(glb.hasBin);
  // 12 bytes of file header, 8 of chunk header, and 27 bytes of JSON rounded up to 28. Without
  // buffers there is no BIN chunk to add to this.
  EXPECT_EQ(bytes.size(), 20u + 28u);
  EXPECT_EQ(bytes.substr(20 + 27), " ") << "27 bytes of JSON padded with a space";
}

// --- Buffers ---------------------------------------------------------------

struct BufferCase {
  const char* label;
  const char* fileName;
  const char* uri;
  std::vector<unsigned char> bytes;
  // Means something only for GLB files; cases in the JSON form set it to false and the test does
  // not look at it.
  bool bin;                // a BIN chunk holds buffer 0
  const char* writtenUri;  // nullptr: no "uri"
};

class SaveBuffer : public Save, public ::testing::WithParamInterface<BufferCase> {};

// Saves a model with a single buffer and follows its bytes to either the BIN chunk or a base64
// uri, then lets the loader confirm that both routes return the same data.
TEST_P(SaveBuffer, FirstBufferGoesWhereItsUriSays) {
  const BufferCase& c = GetParam();
  ovraglTF::Buffer buffer;
  buffer.uri = c.uri;
  buffer.data = c.bytes;
  OVRAGLTFUtilities::Add(data, buffer);
  ASSERT_EQ(SaveAs(c.fileName), 0);

  const json buffers = JsonOf(dir / c.fileName).at("buffers");
  ASSERT_EQ(buffers.size(), 1u);
  // The length is that of the data alone: five bytes give 5 even where the BIN chunk is padded to
  // 8.
  EXPECT_EQ(buffers[0].at("byteLength"), c.bytes.size());
  if (c.writtenUri) {
    EXPECT_EQ(buffers[0].at("uri"), c.writtenUri);
  } else {
    EXPECT_FALSE(buffers[0].contains("uri"));
  }
  if (IsGlb(dir / c.fileName)) {
    Glb glb;
    ASSERT_TRUE(ParseGlb(ReadBytes(dir / c.fileName), glb));
    ASSERT_EQ(glb.hasBin, c.bin);
    if (c.bin) {
      // Three zeros fit five bytes of data, which end at 8. A new case with a BIN chunk needs a
      // size that leaves 1 when divided by 4, or this expectation must change.
      EXPECT_EQ(glb.bin, std::string(c.bytes.begin(), c.bytes.end()) + std::string(3, '\0'));
    }
  }
  // The loader refuses empty buffers.
  if (!c.bytes.empty()) {
    EXPECT_EQ(Load(dir / c.fileName).buffers.at(0).data, c.bytes);
  }
}

// Five bytes need padding on both routes: three zeros in a BIN chunk and one "=" in base64.
const std::vector<unsigned char> kFiveBytes = {1, 2, 3, 4, 5};

// In a GLB, the first buffer goes to the BIN chunk only if it has data and no uri. With a uri the
// data is embedded as base64 under a new uri, and in the JSON form that happens in every case
// here.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveBuffer,
    ::testing::Values(
        BufferCase{"GlbFiveBytes", "b.glb", "", kFiveBytes, true, nullptr},
        BufferCase{"GlbWithUri", "b.glb", "side.bin", kFiveBytes, false,
                   "data:application/octet-stream;base64,AQIDBAU="},
        BufferCase{"GlbNoData", "b.glb", "", {}, false, nullptr},
        BufferCase{"JsonNoData", "b.gltf", "", {}, false, "data:application/octet-stream;base64,"},
        BufferCase{"JsonUriReplaced", "b.gltf", "side.bin", kFiveBytes, false,
                   "data:application/octet-stream;base64,AQIDBAU="}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Round trips -----------------------------------------------------------

class SaveRoundTrip : public Save, public ::testing::WithParamInterface<const char*> {};

// Checks values from each kind of record after a full save and load, so a list that is dropped,
// reordered or wrongly indexed shows up.
TEST_P(SaveRoundTrip, LoaderReadsBackTheModel) {
  data = ovrasamples::Assembly();
  ASSERT_EQ(SaveAs(GetParam()), 0);
  const tinygltf::Model back = Load(dir / GetParam());
  EXPECT_EQ(back.buffers.size(), 1u);
  EXPECT_EQ(back.buffers.at(0).data, ovrasamples::TriangleBytes());
  ASSERT_EQ(back.nodes.size(), 6u);
  EXPECT_EQ(back.nodes[1].name, "part");
  EXPECT_EQ(back.nodes[2].name, "part") << "the clone";
  // The clone is a second node that refers to the same mesh, so the mesh must not be written
  // twice.
  EXPECT_EQ(back.nodes[1].mesh, back.nodes[2].mesh);
  // glTF matrices are stored column by column, so element 12 is the x translation.
  EXPECT_EQ(back.nodes[2].matrix.at(12), 3.0);
  EXPECT_EQ(back.nodes[1].extras.Get("id").Get<std::string>(), "12");
  EXPECT_EQ(back.meshes.size(), 2u);
  // In the file a material belongs to a primitive. The model also keeps one on nodes and meshes,
  // which the loop at the end requires to be absent from their records.
  EXPECT_EQ(back.meshes.at(1).primitives.at(0).material, 1);
  EXPECT_EQ(back.materials.at(1).alphaMode, "BLEND");
  EXPECT_EQ(back.cameras.size(), 2u);
  ASSERT_EQ(back.images.size(), 1u);
  EXPECT_EQ(back.images[0].width, 2);
  EXPECT_EQ(back.images[0].image, ovrasamples::WoodImage().image) << "PNG is lossless";

  const json file = JsonOf(dir / GetParam());
  for (const char* list : {"nodes", "meshes"})
    for (const json& record : file.at(list)) EXPECT_FALSE(record.contains("material")) << list;
}

INSTANTIATE_TEST_SUITE_P(Forms, SaveRoundTrip, ::testing::Values("a.gltf", "a.glb"), ovratest::PrintedName());

// A node or scene with nothing set is an empty object, never null: strict
// readers refuse null records. The model's own extras are not records.
TEST_P(SaveRoundTrip, BareRecordsAreEmptyObjects) {
  model().scenes.resize(2);  // the second stays bare
  ovraglTF::Node bare;
  // The first node gets index 0, which also confirms that the list was empty before.
  ASSERT_EQ(OVRAGLTFUtilities::Add(data, bare, -1), 0);
  // The library writes an empty list as null.
  model().extras = ovraglTF::Value(ovraglTF::Value::Array{ovraglTF::Value(ovraglTF::Value::Array{}), ovraglTF::Value(1)});
  ASSERT_EQ(SaveAs(GetParam()), 0);
  const json file = JsonOf(dir / GetParam());
  EXPECT_EQ(file.at("nodes"), json::array({json::object()}));
  EXPECT_EQ(file.at("scenes").at(1), json::object());
  EXPECT_EQ(file.at("extras"), json::array({nullptr, 1}));
  const tinygltf::Model back = Load(dir / GetParam());
  EXPECT_EQ(back.scenes.size(), 2u);
  EXPECT_EQ(back.nodes.size(), 1u);
}

TEST_F(Save, ModelIsUnchangedAndSavesTwiceAlike) {
  data = ovrasamples::Assembly();
  // Saves each form twice from the same data, so a change that the first save left in the model
  // would alter the second file.
  for (const char* name : {"one.gltf", "two.gltf", "one.glb", "two.glb"}) ASSERT_EQ(SaveAs(name), 0);
  EXPECT_EQ(ReadBytes(dir / "one.gltf"), ReadBytes(dir / "two.gltf"));
  EXPECT_EQ(ReadBytes(dir / "one.glb"), ReadBytes(dir / "two.glb"));

  // The model type has node and mesh lists of its own that hide the library's lists of the same
  // names. Going through the base type is what reaches the hidden ones.
  const tinygltf::Model& base = model();
  EXPECT_TRUE(base.nodes.empty() && base.meshes.empty()) << "the library's own node and mesh lists stay empty";
  ASSERT_EQ(model().nodes.size(), 6u);
  EXPECT_EQ(model().nodes[1].name, "part");
  EXPECT_EQ(model().nodes[1].material, 0);
  EXPECT_EQ(model().nodes[3].material, 1);
  EXPECT_EQ(model().meshes.at(1).material, 1);
  EXPECT_EQ(model().meshes[1].primitives.size(), 1u);
}

#if !defined(_WIN32)
TEST_F(Save, NewFileGetsTheUmaskPermissions) {
  for (mode_t mask : {022, 077}) {
    // The file must be new on each round, because replacing an existing one could keep or copy its
    // permissions.
    std::filesystem::remove(dir / "perm.glb");
    // The mask belongs to the whole process, so it is put back straight after the save and before
    // an assertion can leave the test.
    const mode_t previous = ::umask(mask);
    const OVRAResult result = SaveAs("perm.glb");
    ::umask(previous);
    ASSERT_EQ(result, 0);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "perm.glb").c_str(), &info), 0);
    // Mask 022 gives 0644 and mask 077 gives 0600. The 07777 strips the file type bits from the
    // mode.
    EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
  }
}
#endif

// Runs eight saves in parallel, each with its own model and document but one shared folder.
// Clashing temporary names or shared state in the save would show as a failed result, an extra
// file or differing bytes.
TEST_F(Save, DocumentsSaveIntoOneFolderAtOnce) {
  std::vector<std::shared_ptr<importData>> models;
  for (int i = 0; i < 8; ++i) models.push_back(ovrasamples::Assembly());
  std::vector<std::thread> savers;
  // Sized before the threads start, so each thread writes only its own element and no lock is
  // needed. The -1 marks a save that never reported.
  std::vector<int> results(models.size(), -1);
  for (size_t i = 0; i < models.size(); ++i)
    savers.emplace_back([&, i] {
      HostDocument doc;
      doc.SetPath(dir / ("m" + std::to_string(i) + ".glb"));
      doc->SetImportData(models[i]);
      results[i] = doc->DoSave().GetCode();
    });
  // Results and files may be read only after every thread has finished.
  for (std::thread& saver : savers) saver.join();
  EXPECT_EQ(results, std::vector<int>(models.size(), 0));
  EXPECT_EQ(ListDir(dir.path()).size(), models.size());
  // The models are built alike, so all files must equal the first one.
  for (size_t i = 1; i < models.size(); ++i)
    EXPECT_EQ(ReadBytes(dir / ("m" + std::to_string(i) + ".glb")), ReadBytes(dir / "m0.glb"));
}

// --- The library writer's bytes ---------------------------------------------

struct BufferSpec {
  size_t size;
  bool uri;
};

// Buffers in this order, names and extras on every other one.
void AddBuffers(ovraglTF::Model& model, std::initializer_list<BufferSpec> specs) {
  for (const BufferSpec& spec : specs) {
    ovraglTF::Buffer buffer;
    if (spec.uri) buffer.uri = "side" + std::to_string(model.buffers.size()) + ".bin";
    buffer.data.resize(spec.size);
    // Byte 3 is 267, stored as 11. The pattern repeats every 112 bytes, which does not divide the
    // encoder's piece size, so a piece written twice or in the wrong place changes the bytes.
    for (size_t i = 0; i < buffer.data.size(); ++i) buffer.data[i] = static_cast<unsigned char>(i * 89 + i / 7);
    // The size before the push is the index of the buffer being built: 0 stays plain, 1 gets a
    // name and extras. Buffers already in the model count too.
    if (model.buffers.size() % 2) {
      buffer.name = "b\u00e9 \"" + std::to_string(model.buffers.size());
      buffer.extras = tinygltf::Value(tinygltf::Value::Object{{"at", tinygltf::Value(int(model.buffers.size()))}});
    }
    model.buffers.push_back(std::move(buffer));
  }
}

// From 2.9 on, the library's writer writes no file at all when an image's PNG
// cannot be encoded; the save writes the image without uri (SaveImage.Png16Bit).
constexpr bool kLibraryWritesUnencodablePng = OVRA_TINYGLTF_RELEASE < 20900;

// Of every encoding and of none; not one whose uri names a format the encoders
// lack, which the library's writer drops and the save keeps.
void AddImages(ovraglTF::Model& model) {
  struct Kind {
    const char* uri;
    const char* mimeType;
    const char* name;
    int bits;
    int bufferView;
  };
  // The empty name makes the writers supply one, and the BMP entry states its format only through
  // its uri. The last entry is the only one with a buffer view set.
  const Kind kinds[] = {{"", "image/png", "wood", 8, -1},       {"", "image/jpeg", "", 8, -1},
                        {"tex/grain.bmp", "", "grain", 8, -1},  {"", "image/png", "deep", 16, -1},
                        {"", "image/gif", "flat", 8, -1},       {"", "image/png", "viewed", 8, 0}};
  for (const Kind& kind : kinds) {
    // Leaving this image out keeps the comparison possible, since such a library release would
    // give no file to compare with.
    if (kind.bits == 16 && !kLibraryWritesUnencodablePng) continue;
    ovraglTF::Image image = ovrasamples::WoodImage();
    image.uri = kind.uri;
    image.mimeType = kind.mimeType;
    image.name = kind.name;
    image.bits = kind.bits;
    image.bufferView = kind.bufferView;
    if (kind.bits == 16) image.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    model.images.push_back(std::move(image));
  }
}

tinygltf::Value NestedExtras(int i) {
  // Covers an integer, a fraction, characters that need escaping, a boolean and empty containers,
  // each of which the JSON writer treats differently.
  tinygltf::Value::Array list{tinygltf::Value(i), tinygltf::Value(0.5 * i), tinygltf::Value("line\nbreak \\ \"q\""),
                              tinygltf::Value(true), tinygltf::Value(tinygltf::Value::Object{})};
  return tinygltf::Value(tinygltf::Value::Object{{"list", tinygltf::Value(list)},
                                                 {"z\u00fcrich", tinygltf::Value(tinygltf::Value::Array{})}});
}

// Many nodes and meshes, with every field the serialisers write.
void AddRecords(ovraglTF::Model& model, int count) {
  model.scenes.emplace_back();
  for (int i = 0; i < count; ++i) {
    ovraglTF::Node node;
    node.name = "n\u00f6de " + std::to_string(i);
    // A third of the nodes get a matrix, a third a translation and the rest neither. Values such
    // as 0.1 * i and 1e-7 make the text depend on exact number formatting.
    if (i % 3 == 0) node.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.1 * i, -2.5, 1e-7, 1};
    if (i % 3 == 1) node.translation = {double(i), 0, 3};
    if (i % 5 == 0) node.extras = NestedExtras(i);
    // The bound keeps the child index valid: the last node never gets a child, so a count of 1
    // gives none.
    if (i + 1 < count && i % 4 == 0) node.children = {i + 1};
    // Odd nodes refer to mesh i / 2, which is below the count. Even nodes keep -1, so both a
    // written and an omitted field occur.
    node.mesh = i % 2 ? i / 2 : -1;
    node.material = i;  // never written
    model.nodes.push_back(std::move(node));
    ovraglTF::Mesh mesh;
    mesh.name = "m" + std::to_string(i);
    mesh.material = 2;  // never written
    tinygltf::Primitive primitive;
    primitive.attributes = {{"POSITION", 0}, {"NORMAL", 1}};
    primitive.targets = {{{"POSITION", 2}}};
    primitive.material = i % 2 ? 0 : -1;
    if (i % 7 == 0) primitive.extras = NestedExtras(-i);
    mesh.primitives.push_back(primitive);
    if (i % 2) mesh.weights = {0.25};
    model.meshes.push_back(std::move(mesh));
    model.scenes[0].nodes.push_back(i);
  }
}

struct WriterCase {
  const char* label;
  std::function<void(ovraglTF::Model&)> fill;
};

// GoogleTest finds this by the argument's type and prints the label in its messages instead of the
// raw bytes of the struct.
void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.label; }

// The base64 encoder writes its text in pieces of 3 * 2^18 bytes of data.
constexpr size_t kPiece = 3 << 18;

// Each function receives the fixture's empty model and fills it. Both writers then work from that
// same model.
const WriterCase kWriterCases[] = {
    {"Empty", [](ovraglTF::Model&) {}},
    {"BuffersOfEveryKind",
     [](ovraglTF::Model& m) {
       // The first buffer has data and no uri, so the GLB puts it in the BIN chunk. The others
       // cover empty buffers and each base64 ending, with and without a uri.
       AddBuffers(m, {{5, false}, {1, true}, {0, false}, {0, true}, {2, false}, {3, false}, {4, false}, {7, true}});
     }},
    {"FirstBufferWithUri", [](ovraglTF::Model& m) { AddBuffers(m, {{4, true}, {6, false}}); }},
    {"FirstBufferEmpty", [](ovraglTF::Model& m) { AddBuffers(m, {{0, false}, {1, false}}); }},
    {"BuffersAroundPieces",
     [](ovraglTF::Model& m) {
       // The sizes end just before, at and just after a piece boundary. The remainders by 3 are 2,
       // 0, 1 and 2, so base64 endings with one, none and two "=" all occur next to a boundary.
       AddBuffers(m, {{kPiece - 1, false}, {kPiece, false}, {kPiece + 1, true}, {2 * kPiece + 2, false}});
     }},
    {"ImagesOfEveryEncoding", [](ovraglTF::Model& m) { AddImages(m); }},
    {"ImageOfSeveralPieces",
     [](ovraglTF::Model& m) {
       ovraglTF::Image image = ovrasamples::WoodImage();
       // BMP keeps the pixels uncompressed, so 800 * 800 * 3 = 1,920,000 bytes are sure to fill
       // more than two pieces of 786,432.
       image.mimeType = "image/bmp";
       image.width = image.height = 800;
       image.component = 3;
       image.image.resize(800 * 800 * 3);
       for (size_t i = 0; i < image.image.size(); ++i) image.image[i] = static_cast<unsigned char>(i % 251);
       m.images.push_back(image);
     }},
    {"ManyNodesAndMeshes", [](ovraglTF::Model& m) { AddRecords(m, 300); }},
    {"OneNodeAndMesh", [](ovraglTF::Model& m) { AddRecords(m, 1); }},
    // A text that looks like the save's own placeholders.
    {"TextsLikePlaceholders",
     [](ovraglTF::Model& m) {
       AddBuffers(m, {{3, false}, {9, false}});
       AddRecords(m, 2);
       // These strings must come out as ordinary text. If the save mistook one for its own marker,
       // it would put a record or base64 data inside a name.
       m.asset.generator = "@@ovra:0000000000000000:0@@ @@ovra:0000000000000001:1@@";
       m.nodes[1].name = "@@ovra:0000000000000000:1@@";
       m.buffers[1].name = "\"@@ovra:0000000000000002:0@@\"";
     }},
    {"Assembly", [](ovraglTF::Model& m) {
       auto data = ovrasamples::Assembly();
       m = *data->model;
       // The assembly already has one buffer, so this one has index 1: it gets a name and extras,
       // and is written as base64 in both forms.
       AddBuffers(m, {{kPiece + 2, false}});
       AddImages(m);
     }}};

// The library's own writer on an equal library model: the module's save must
// write the very same bytes, in both forms.
std::string LibraryWrite(const ovraglTF::Model& model, bool binary) {
  // Copying into the library type drops the derived model's node and mesh lists, so they have to
  // be carried over separately.
  tinygltf::Model plain = model;  // the library parts of everything but nodes and meshes
  // Each node is cut down to its library part here, which drops the material that the library's
  // type does not have.
  plain.nodes.assign(model.nodes.begin(), model.nodes.end());
  plain.meshes.assign(model.meshes.begin(), model.meshes.end());
  tinygltf::TinyGLTF writer;
  std::ostringstream out;
  EXPECT_TRUE(writer.WriteGltfSceneToStream(&plain, out, /*prettyPrint=*/true, /*writeBinary=*/binary));
  // Its file holds the JSON form as a text-mode stream writes it.
  return binary ? out.str() : ovratest::PlatformLines(out.str());
}

class SaveLikeTheLibrary : public Save, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(SaveLikeTheLibrary, WritesItsBytesInBothForms) {
  GetParam().fill(model());
  for (const char* name : {"a.gltf", "a.glb"}) {
    // Computed before the save, so the save cannot influence what it is compared with.
    const std::string expected = LibraryWrite(model(), std::string(name) == "a.glb");
    ASSERT_EQ(SaveAs(name), 0) << name;
    const std::string written = ReadBytes(dir / name);
    EXPECT_EQ(written.size(), expected.size()) << name;
    // Comparing inside EXPECT_TRUE keeps megabytes of text out of a failure message. The
    // four-iterator form of mismatch stops at the shorter text, so differing lengths are handled.
    EXPECT_TRUE(written == expected) << name << ": first difference at byte "
                                     << std::mismatch(written.begin(), written.end(), expected.begin(),
                                                      expected.end()).first - written.begin();
  }
}

INSTANTIATE_TEST_SUITE_P(Models, SaveLikeTheLibrary, ::testing::ValuesIn(kWriterCases),
                         [](const auto& info) { return std::string(info.param.label); });

#if !defined(_WIN32)
// A pipe cannot go back to complete a GLB's header: the save counts the JSON
// text before writing it, and the reader gets the same bytes as a file does.
TEST_F(Save, PipeGetsTheSameBytesAsAFile) {
  AddRecords(model(), 50);
  // The first buffer fills the BIN chunk with more than one piece and needs three padding zeros.
  // The second goes into the JSON as base64, so the counted length must include encoded text.
  AddBuffers(model(), {{kPiece + 5, false}, {7, false}});
  ASSERT_EQ(SaveAs("a.glb"), 0);
  const std::string pipe = dir / "pipe.glb";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string received;
  // Opening a pipe for writing waits for a reader, so the reading thread has to be started before
  // the save.
  std::thread reader([&] { received = ReadBytes(pipe); });
  // EXPECT, not ASSERT: returning here would destroy a thread that has not been joined, which ends
  // the whole process.
  EXPECT_EQ(SaveTo(pipe), 0);
  reader.join();
  EXPECT_TRUE(received == ReadBytes(dir / "a.glb")) << received.size() << " bytes";
}
#endif

// --- Images ----------------------------------------------------------------

struct ImageCase {
  const char* label;
  const char* uri;
  const char* mimeType;
  int bits;
  int pixelType;
  size_t pixelBytes;        // of the 16 that 2 x 2 RGBA needs at 8 bits
  const char* writtenUri;   // a prefix, or the exact uri kept; nullptr: "mimeType" and "bufferView"
};

class SaveImage : public Save, public ::testing::WithParamInterface<ImageCase> {};

// An image either becomes a base64 uri, keeps the uri it had, or is written without one. The
// expected uri in each case selects which of the three is checked.
TEST_P(SaveImage, EncodedOrKeepsItsUri) {
  const ImageCase& c = GetParam();
  ovraglTF::Image image = ovrasamples::WoodImage();
  image.uri = c.uri;
  image.mimeType = c.mimeType;
  image.bits = c.bits;
  image.pixel_type = c.pixelType;
  // Grows or cuts the sample's 16 bytes: 32 for the 16-bit PNG, 15 for one byte too few, 0 for
  // none.
  image.image.resize(c.pixelBytes, 7);
  OVRAGLTFUtilities::Add(data, image);
  ASSERT_EQ(SaveAs("i.gltf"), 0);

  const json written = JsonOf(dir / "i.gltf").at("images").at(0);
  EXPECT_EQ(written.at("name"), "wood");
  if (!c.writtenUri) {
    EXPECT_FALSE(written.contains("uri"));
    EXPECT_EQ(written.at("mimeType"), c.mimeType);
    EXPECT_EQ(written.at("bufferView"), -1);
  } else if (std::string(c.writtenUri).rfind("data:", 0) == 0) {
    // Only the prefix is compared, because the encoded bytes depend on the image encoder. rfind
    // with position 0 matches at the start and nowhere else.
    EXPECT_EQ(written.at("uri").get<std::string>().rfind(c.writtenUri, 0), 0u) << written.dump();
  } else {
    EXPECT_EQ(written.at("uri"), c.writtenUri);
  }
}

constexpr int kUByte = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
constexpr int kUShort = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;

// Without a mime type, the uri's extension names the format, and upper case is not recognised. An
// image that cannot be encoded keeps its uri if it has one. PNG needs its bit depth set, so -1
// leaves it unencoded.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveImage,
    ::testing::Values(
        ImageCase{"Png", "", "image/png", 8, kUByte, 16, "data:image/png;base64,"},
        ImageCase{"Jpeg", "", "image/jpeg", 8, kUByte, 16, "data:image/jpeg;base64,"},
        ImageCase{"BmpFromUri", "tex/wood.bmp", "", 8, kUByte, 16, "data:image/bmp;base64,"},
        ImageCase{"Png16Bit", "", "image/png", 16, kUShort, 32, nullptr},
        ImageCase{"Gif", "", "image/gif", 8, kUByte, 16, nullptr},
        ImageCase{"UnknownMime", "", "image/ktx2", 8, kUByte, 16, nullptr},
        ImageCase{"EmptyPixels", "", "image/png", 8, kUByte, 0, nullptr},
        ImageCase{"ShortPixels", "", "image/jpeg", 8, kUByte, 15, nullptr},
        // JPEG and BMP encode 8-bit data whatever `bits` says.
        ImageCase{"BmpOf16Bits", "", "image/bmp", 16, kUShort, 16, "data:image/bmp;base64,"},
        ImageCase{"JpegOfDefaultBits", "", "image/jpeg", -1, -1, 16, "data:image/jpeg;base64,"},
        ImageCase{"BmpOfDefaultBits", "", "image/bmp", -1, -1, 16, "data:image/bmp;base64,"},
        ImageCase{"PngOfDefaultBits", "", "image/png", -1, -1, 16, nullptr},
        ImageCase{"EmptyPixelsKeepUri", "tex/wood.png", "", 8, kUByte, 0, "tex/wood.png"},
        ImageCase{"Ktx2KeepsUri", "tex/wood.ktx2", "", 8, kUByte, 16, "tex/wood.ktx2"},
        ImageCase{"GifKeepsUri", "a.gif", "", 8, kUByte, 16, "a.gif"},
        ImageCase{"UpperCaseKeepsUri", "WOOD.PNG", "", 8, kUByte, 16, "WOOD.PNG"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Save, ImageWithoutNameIsNamedByItsIndex) {
  for (const char* mimeType : {"image/gif", "image/png"}) {  // "0.gif" is not encoded, "1.png" is
    ovraglTF::Image image = ovrasamples::WoodImage();
    image.name.clear();
    image.mimeType = mimeType;
    OVRAGLTFUtilities::Add(data, image);
  }
  ASSERT_EQ(SaveAs("i.gltf"), 0);
  const json images = JsonOf(dir / "i.gltf").at("images");
  // The two images take different routes without a name, so both the skipped and the encoded one
  // are covered.
  EXPECT_FALSE(images[0].contains("uri"));
  EXPECT_EQ(images[1].at("uri").get<std::string>().rfind("data:image/png;base64,", 0), 0u);
}

// Sizes at and past what the encoders hold: JPEG's sides are 16-bit. An image
// without a uri that cannot be encoded for its size fails the save, since the
// file would hold it undecodable or as "bufferView": -1; with a uri it keeps
// the uri.
struct SizeCase {
  const char* label;
  const char* uri;
  int width;
  int height;
  int32_t result;
  const char* writtenUri;  // a prefix or the exact uri; nullptr: the save failed
};

class SaveImageSize : public Save, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SaveImageSize, EncodedWithinTheEncodersLimitsOnly) {
  const SizeCase& c = GetParam();
  const std::string target = dir / "i.glb";
  // The temporary stream closes at the end of this statement, so the old content is on disk before
  // the save starts.
  std::ofstream(target) << "earlier";
  ovraglTF::Image image;
  image.mimeType = "image/jpeg";
  image.uri = c.uri;
  image.width = c.width;
  image.height = c.height;
  image.component = 3;
  // One side is always 1, so even 70,000 pixels take only 210,000 bytes. The list has exactly the
  // size needed, which leaves the side length as the only reason to refuse.
  image.image.assign(size_t(c.width) * size_t(c.height) * 3, 90);
  OVRAGLTFUtilities::Add(data, image);
  ASSERT_EQ(SaveTo(target), c.result);
  if (!c.writtenUri) {
    // A refused image must fail the save before the target is replaced, and must leave no second
    // file beside it.
    EXPECT_EQ(ReadBytes(target), "earlier");
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"i.glb"});
    return;
  }
  const std::string uri = JsonOf(target).at("images").at(0).at("uri");
  EXPECT_EQ(uri.rfind(c.writtenUri, 0), 0u) << uri.substr(0, 40);
  // A kept uri names a file that does not exist here, so only embedded images can be loaded back.
  if (uri.rfind("data:", 0) == 0) {
    const tinygltf::Model back = Load(target);
    EXPECT_EQ(back.images.at(0).width, c.width);
    EXPECT_EQ(back.images.at(0).height, c.height);
  }
}

// 65,535 is the largest 16-bit number and must work for either side; 70,000 is past it. The last
// case differs from the failing one only in having a uri.
INSTANTIATE_TEST_SUITE_P(
    Jpeg, SaveImageSize,
    ::testing::Values(SizeCase{"WidestEncoded", "", 65535, 1, OVRA_SUCCESS, "data:image/jpeg;base64,"},
                      SizeCase{"TallestEncoded", "", 1, 65535, OVRA_SUCCESS, "data:image/jpeg;base64,"},
                      SizeCase{"TooWideFails", "", 70000, 1, OVRA_FAILURE, nullptr},
                      SizeCase{"TooTallFails", "", 1, 70000, OVRA_FAILURE, nullptr},
                      SizeCase{"TooWideKeepsUri", "wide.jpg", 70000, 1, OVRA_SUCCESS, "wide.jpg"}),
    [](const auto& info) { return std::string(info.param.label); });

// An 8192 x 8192 RGBA texture (256 MiB of pixels) and a pixel list of 4 GiB,
// of which the encoder reads what the size needs. Held in memory and slow to
// encode, so they run only when OVRA_LARGE_TESTS is set.
TEST_F(Save, LargeImagesAreEncoded) {
  if (!std::getenv("OVRA_LARGE_TESTS")) GTEST_SKIP() << "set OVRA_LARGE_TESTS=1 to run";
  ovraglTF::Image texture = ovrasamples::WoodImage();
  texture.width = texture.height = 8192;
  texture.image.assign(size_t(8192) * 8192 * 4, 0);
  // Touches every 4093rd byte, so the texture is not one flat colour and is still quick to fill.
  for (size_t i = 0; i < texture.image.size(); i += 4093) texture.image[i] = uint8_t(i);
  OVRAGLTFUtilities::Add(data, texture);
  ovraglTF::Image longList = ovrasamples::WoodImage();
  // 2^32 becomes 0 when cut to 32 bits, so a size kept in a narrower type would look like an empty
  // list. The first 16 bytes remain those of the sample.
  longList.image.resize(size_t(1) << 32, 1);
  OVRAGLTFUtilities::Add(data, longList);
  ASSERT_EQ(SaveAs("large.glb"), 0);
  // Drops the model's pixel lists before the loader decodes the file into lists of its own.
  model().images.clear();
  const tinygltf::Model back = Load(dir / "large.glb");
  ASSERT_EQ(back.images.size(), 2u);
  EXPECT_EQ(back.images[0].width, 8192);
  EXPECT_EQ(back.images[0].image.size(), size_t(8192) * 8192 * 4);
  EXPECT_EQ(back.images[1].image, ovrasamples::WoodImage().image);
}

// --- Failures --------------------------------------------------------------

TEST_F(Save, NothingToWriteSucceedsWithoutAFile) {
  struct Case {
    const char* label;
    std::shared_ptr<importData> data;
    std::string path;
  };
  auto noModel = std::make_shared<importData>();
  // Having nothing to save counts as success, but no file may appear. Each row lacks one thing:
  // the data, the model inside it or the path.
  const Case cases[] = {{"no import data", nullptr, dir / "a.glb"},
                        {"no model", noModel, dir / "a.glb"},
                        {"empty path", ovrasamples::Assembly(), ""}};
  for (const Case& c : cases) {
    HostDocument doc;
    doc.SetPath(c.path);
    std::shared_ptr<importData> given = c.data;
    doc->SetImportData(given);
    EXPECT_EQ(doc->DoSave(), 0) << c.label;
    EXPECT_TRUE(ListDir(dir.path()).empty()) << c.label;
  }
  // Differs from the empty path above in that SetPath is never called at all.
  HostDocument neverSet;
  neverSet->SetImportData(data);
  EXPECT_EQ(neverSet->DoSave(), 0) << "a document whose file was never set";
}

TEST_F(Save, UnwritableTargetFailsAndLeavesNothing) {
  std::filesystem::create_directory(dir / "folder");
  // The save does not create the missing parent folder, in either form.
  EXPECT_EQ(SaveAs("missing/model.glb"), OVRA_FAILURE);
  EXPECT_EQ(SaveAs("missing/model.gltf"), OVRA_FAILURE);
  EXPECT_EQ(SaveAs("folder"), OVRA_FAILURE) << "a folder cannot be replaced by a file";
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"folder"});
  // A temporary file could also have been left inside the folder that was named as the target.
  EXPECT_TRUE(ListDir(dir / "folder").empty());
}

TEST_F(Save, UnconvertiblePathFailsAndTouchesNothing) {
  // The byte FF occurs in no valid UTF-8 text, so the name cannot be converted to a path.
  EXPECT_EQ(SaveAs("bad\xff.glb"), OVRA_FAILURE);
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

// Existing targets, one of each form, that a failed save must leave byte for byte.
class SaveOverExisting : public Save {
protected:
  // Writes the old content before each test and switches to a model with real content, so that a
  // save has something to replace it with.
  void SetUp() override {
    for (const std::string& target : targets) std::ofstream(target, std::ios::binary) << previous;
    data = ovrasamples::Assembly();
  }
  void ExpectTargetsUntouched() {
    for (const std::string& target : targets) EXPECT_EQ(ReadBytes(target), previous) << target;
    EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"model.glb", "model.gltf"}))
        << "no temporary file left";
  }
  // The base class is constructed first, so dir already exists when these paths are built from it.
  const std::vector<std::string> targets = {dir / "model.glb", dir / "model.gltf"};
  const std::string previous = "the previous file";
};

// The nodes come after the buffers in the text: in the JSON form the
// exception comes when megabytes of base64 text are written.
TEST_F(SaveOverExisting, SerialiserExceptionLeavesTargetAndModel) {
  // 3 MiB of data become 4 MiB of base64 text, far more than a stream would normally hold back in
  // memory.
  model().buffers[0].data.resize(3 << 20, 9);
  // C3 starts a two-byte UTF-8 character, but 28 cannot be its second byte. The JSON library
  // throws when it meets such text.
  model().nodes[1].name = "bad \xc3\x28 text";
  for (const std::string& target : targets) EXPECT_ANY_THROW(SaveTo(target)) << target;
  ExpectTargetsUntouched();
  // The exception must not leave converted records behind in the library's own lists, and the
  // model's lists must still be whole, so that a later save can succeed.
  const tinygltf::Model& base = model();
  EXPECT_TRUE(base.nodes.empty() && base.meshes.empty());
  ASSERT_EQ(model().nodes.size(), 6u);
  EXPECT_EQ(model().nodes[1].name, "bad \xc3\x28 text");
  EXPECT_EQ(model().nodes[1].material, 0);
  EXPECT_EQ(model().meshes.at(0).primitives.size(), 1u);
}

#if !defined(_WIN32)
TEST_F(SaveOverExisting, WriteFailingPartWayFailsAndLeavesTarget) {
  model().buffers[0].data.resize(1 << 20, 9);
  for (const std::string& target : targets) {
    // A lowered hard limit cannot be raised again by an ordinary process, so the save runs in a
    // child and the test process keeps its limits.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // With the signal ignored, a write past the limit returns an error instead of killing the
    // child. The child leaves through _exit, which skips destructors and exit handlers, so only
    // the parent tears down the fixture.
    if (child == 0) {
      // A file size limit makes writes fail as on a full disk.
      ::signal(SIGXFSZ, SIG_IGN);
      // 64 KiB is well below the 1 MiB buffer, so the file opens and takes some data before a
      // write fails.
      const struct rlimit limit = {64 * 1024, 64 * 1024};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::_exit(SaveTo(target) == OVRA_FAILURE ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code to read, so that is ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save in the child did not fail: " << target;
  }
  ExpectTargetsUntouched();
}
#endif

// Refused before anything is written. Each case holds 4 GiB in memory, so it
// runs only when OVRA_LARGE_TESTS is set.
TEST_F(SaveOverExisting, FourGibibytesAreRefused) {
  if (!std::getenv("OVRA_LARGE_TESTS")) GTEST_SKIP() << "set OVRA_LARGE_TESTS=1 to run";
  const size_t big = size_t(1) << 32;
  {
    ovraglTF::Buffer buffer;
    buffer.data.resize(big);
    // Moved, not copied, so only one list of 4 GiB exists. Removing it again frees that memory
    // before the next case allocates its own.
    model().buffers.push_back(std::move(buffer));
    for (const std::string& target : targets) EXPECT_EQ(SaveTo(target), OVRA_FAILURE) << "a buffer of 2^32 bytes";
    model().buffers.pop_back();
  }
  // The buffer's length alone fits in 32 bits. The two chunk headers and the file header add 28
  // bytes, plus the JSON, which takes the total past 2^32. Only the GLB form stores such a total,
  // so only that target is tried.
  model().buffers[0].data.resize(big - 16);
  EXPECT_EQ(SaveTo(targets[0]), OVRA_FAILURE) << "a GLB reaching 2^32 bytes";
  ExpectTargetsUntouched();
}

}  // namespace
