// Reads its input as a sequence of calls to the model-building utilities, with
// arbitrary indices and record contents, then saves the model in both forms.
// It checks what a host relies on: a save that succeeds leaves one complete
// file (which the glTF loader reads whenever the model is valid glTF), a save
// that fails leaves an earlier file as it was and nothing new, and the only
// exception that may escape is the JSON library's for text that is not UTF-8.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzSeeds.h"
#include "OVRADocument.h"
#include "OVRAFile.h"
#include "OVRAGLTFDocument.h"
#include "OVRAGLTFEntryPoints.h"
#include "OVRAGLTFUtilities.h"
#include "TestSupport.h"

namespace {

// Says which promise broke; libFuzzer then keeps the input that broke it.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "oracle: %s\n", what.c_str());
  std::abort();
}

// ---------------------------------------------------------------------------
// The input format, read front to back; a finished input reads as zeros.

enum Op : uint8_t {
  kAccessor, kBuffer, kBufferView, kCamera, kImage, kMaterial, kMesh, kSampler,
  kTexture, kNode, kMatrix, kClone, kExtras, kNoMeshCamera, kOpCount
};

// Index bytes below this stand for byte - kIndexBias; the rest pick special values.
constexpr int kIndexBias = 16;
constexpr int kIndexSpecial = 0xF0;

class Input {
public:
  Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Done() const { return m_at >= m_size; }
  uint8_t Byte() { return Done() ? 0 : m_data[m_at++]; }

  int Index() {
    const int b = Byte();
    if (b < kIndexSpecial) return b - kIndexBias;
    switch (b) {
      case kIndexSpecial: return std::numeric_limits<int>::min();
      case kIndexSpecial + 1: return std::numeric_limits<int>::max();
      default: {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = value << 8 | Byte();
        return static_cast<int>(value);
      }
    }
  }

  // 0 .. max, from two bytes.
  size_t Size(size_t max) {
    const size_t value = Byte() | static_cast<size_t>(Byte()) << 8;
    return value % (max + 1);
  }

  // A number; the top byte values give the ones JSON cannot carry and other edges.
  double Number() {
    static const double kSpecial[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, -0.0,
                                      std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::denorm_min(), 0.999, 0.9989};
    const int b = Byte();
    if (b >= 0xF8) return kSpecial[b - 0xF8];
    return (b - 100) / 8.0;
  }

  std::string Text() {
    const size_t n = std::min<size_t>(Byte(), m_size - std::min(m_at, m_size));
    std::string text(reinterpret_cast<const char*>(m_data + m_at), n);
    m_at += n;
    return text;
  }

  template <typename T, size_t N>
  const T& Pick(const T (&choices)[N]) {
    return choices[Byte() % N];
  }

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

// ---------------------------------------------------------------------------
// Building the model from the input.

// Bounds the model so that repeated clones stay within the run's time and memory.
constexpr int kMaxNodes = 20000;
constexpr size_t kMaxBuffer = 1 << 16;
constexpr size_t kMaxPixels = 1 << 15;
// A pixel list made to fit its image's size may be this large, enough for a
// JPEG past its 16-bit sides.
constexpr uint64_t kMaxFittedPixels = 1 << 22;
// The depth past which the save refuses extras, and how deep the input nests them.
constexpr int kMaxExtrasDepth = 100;
constexpr int kMaxNesting = 255;

bool IsUTF8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

class Builder {
public:
  explicit Builder(Input& in) : m_in(in), m_data(ovratest::NewImportData()) {
    for (int scenes = m_in.Byte() % 3; scenes > 0; --scenes) m_data->model->scenes.emplace_back();
  }

  std::shared_ptr<importData>& Data() { return m_data; }
  // False once the model holds something glTF itself forbids (a number JSON
  // cannot carry, a base colour of another length than four), which the
  // loader is entitled to refuse.
  bool ValidGltf() const { return m_validGltf; }
  bool HasInvalidText() const { return m_invalidText; }

  void Run() {
    while (!m_in.Done()) Call(static_cast<Op>(m_in.Byte() % kOpCount));
  }

private:
  std::string Text() {
    std::string text = m_in.Text();
    if (!IsUTF8(text)) m_invalidText = true;
    return text;
  }

  double Number() {
    const double value = m_in.Number();
    if (!std::isfinite(value)) m_validGltf = false;
    return value;
  }

  // A leaf inside up to kMaxNesting arrays, built without copies.
  ovraglTF::Value Nested() {
    const int levels = m_in.Byte() % (kMaxNesting + 1);
    ovraglTF::Value value(Number());
    for (int i = 0; i < levels; ++i) {
      ovraglTF::Value::Array outer;
      outer.push_back(std::move(value));
      value = ovraglTF::Value(std::move(outer));
    }
    return value;
  }

  ovraglTF::Value Extras(int depth = 0) {
    switch (m_in.Byte() % 6) {
      case 0: return ovraglTF::Value();
      case 1: return ovraglTF::Value(Text());
      case 2: return ovraglTF::Value(Number());
      case 5: return Nested();
      case 3: {
        ovraglTF::Value::Object members;
        if (depth < 2) members[Text()] = Extras(depth + 1);
        return ovraglTF::Value(std::move(members));
      }
      default: {
        ovraglTF::Value::Array items;
        if (depth < 2) items.push_back(Extras(depth + 1));
        return ovraglTF::Value(std::move(items));
      }
    }
  }

  void Call(Op op) {
    switch (op) {
      case kAccessor: AddAccessor(); break;
      case kBuffer: AddBuffer(); break;
      case kBufferView: AddBufferView(); break;
      case kCamera: AddCamera(); break;
      case kImage: AddImage(); break;
      case kMaterial: AddMaterial(); break;
      case kMesh: AddMesh(); break;
      case kSampler: AddSampler(); break;
      case kTexture: AddTexture(); break;
      case kNode: AddNode(); break;
      case kMatrix: AddMatrix(); break;
      case kClone: Clone(); break;
      case kExtras: AddExtras(); break;
      case kNoMeshCamera: OVRAGLTFUtilities::NoMeshInsertCamera(m_data, m_in.Index()); break;
      case kOpCount: break;
    }
  }

  // Field values the loader checks are kept to what glTF allows; references
  // between records are arbitrary.
  void AddAccessor() {
    static const int kComponents[] = {5120, 5121, 5122, 5123, 5125, 5126};
    static const int kTypes[] = {TINYGLTF_TYPE_SCALAR, TINYGLTF_TYPE_VEC2, TINYGLTF_TYPE_VEC3,
                                 TINYGLTF_TYPE_VEC4, TINYGLTF_TYPE_MAT2, TINYGLTF_TYPE_MAT3,
                                 TINYGLTF_TYPE_MAT4};
    ovraglTF::Accessor accessor;
    accessor.bufferView = m_in.Index();
    accessor.byteOffset = m_in.Size(1024);
    accessor.componentType = m_in.Pick(kComponents);
    accessor.type = m_in.Pick(kTypes);
    accessor.count = m_in.Size(1 << 16);
    accessor.normalized = m_in.Byte() & 1;
    for (size_t n = m_in.Byte() % 4; n > 0; --n) {
      accessor.minValues.push_back(Number());
      accessor.maxValues.push_back(Number());
    }
    accessor.name = Text();
    accessor.extras = Extras();
    Returns(OVRAGLTFUtilities::Add(m_data, accessor), m_data->accessorCount);
  }

  void AddBuffer() {
    static const char* const kUris[] = {"", "", "part.bin", "data:application/octet-stream;base64,"};
    ovraglTF::Buffer buffer;
    buffer.data.resize(m_in.Size(kMaxBuffer));
    // glTF requires a byte length of at least 1; the file says 0 all the same.
    if (buffer.data.empty()) m_validGltf = false;
    const uint8_t fill = m_in.Byte();
    for (size_t i = 0; i < buffer.data.size(); ++i) buffer.data[i] = static_cast<unsigned char>(fill + i);
    buffer.uri = m_in.Pick(kUris);
    buffer.name = Text();
    buffer.extras = Extras();
    Returns(OVRAGLTFUtilities::Add(m_data, buffer), m_data->bufferCount);
  }

  void AddBufferView() {
    static const int kStrides[] = {0, 4, 12, 252};
    static const int kTargets[] = {0, 34962, 34963};
    ovraglTF::BufferView view;
    view.buffer = m_in.Index();
    view.byteOffset = m_in.Size(4096);
    view.byteLength = 1 + m_in.Size(4096);
    view.byteStride = m_in.Pick(kStrides);
    view.target = m_in.Pick(kTargets);
    view.name = Text();
    Returns(OVRAGLTFUtilities::Add(m_data, view), m_data->bufferViewCount);
  }

  void AddCamera() {
    ovraglTF::Camera camera;
    if (m_in.Byte() & 1) {
      camera.type = "perspective";
      camera.perspective.aspectRatio = Number();
      camera.perspective.yfov = Number();
      camera.perspective.zfar = Number();
      camera.perspective.znear = Number();
      // glTF requires a field of view above 0; the writer leaves out any other.
      if (!(camera.perspective.yfov > 0)) m_validGltf = false;
    } else {
      camera.type = "orthographic";
      camera.orthographic.xmag = Number();
      camera.orthographic.ymag = Number();
      camera.orthographic.zfar = Number();
      camera.orthographic.znear = Number();
    }
    camera.name = Text();
    const int node = m_in.Index();
    Returns(OVRAGLTFUtilities::Add(m_data, camera, node), m_data->cameraCount);
  }

  // Any size, channel count, bit depth and pixel list; the uris are ones the
  // loader can resolve or skip, never undecodable embedded data.
  void AddImage() {
    static const char* const kMimeTypes[] = {"image/png", "image/jpeg", "image/bmp", "image/gif", "", "text/plain"};
    static const char* const kUris[] = {"", "", "", "tex/wood.ktx2", "a.gif", "WOOD.PNG", "b.bmp", "noextension"};
    static const int kBits[] = {8, 8, 16, 32, 0, -1, 7};
    static const int kPixelTypes[] = {5121, 5121, 5123, 5126, 0, -1};
    ovraglTF::Image image;
    image.width = m_in.Index();
    image.height = m_in.Index();
    image.component = m_in.Index();
    image.bits = m_in.Pick(kBits);
    image.pixel_type = m_in.Pick(kPixelTypes);
    image.image.resize(m_in.Size(kMaxPixels));
    // Or exactly what the size needs, however large within the bound.
    const uint64_t fitted = uint64_t(std::max(image.width, 0)) * uint64_t(std::max(image.height, 0)) *
                            uint64_t(std::max(image.component, 0));
    if ((m_in.Byte() & 1) && fitted <= kMaxFittedPixels) image.image.resize(fitted);
    const uint8_t fill = m_in.Byte();
    for (size_t i = 0; i < image.image.size(); ++i) image.image[i] = static_cast<unsigned char>(fill * i);
    image.mimeType = m_in.Pick(kMimeTypes);
    image.uri = m_in.Pick(kUris);
    image.name = Text();
    image.extras = Extras();
    Returns(OVRAGLTFUtilities::Add(m_data, image), m_data->imageCount);
  }

  void AddMaterial() {
    ovraglTF::Material material;
    const size_t channels = m_in.Byte() % 6;
    if (channels != 4) m_validGltf = false;
    material.pbrMetallicRoughness.baseColorFactor.clear();
    for (size_t i = 0; i < channels; ++i) material.pbrMetallicRoughness.baseColorFactor.push_back(Number());
    material.alphaMode = Text();
    material.doubleSided = m_in.Byte() & 1;
    material.pbrMetallicRoughness.baseColorTexture.index = m_in.Index();
    material.name = Text();
    material.extras = Extras();
    const int node = m_in.Index();
    Returns(OVRAGLTFUtilities::Add(m_data, material, node), m_data->materialCount);
  }

  void AddMesh() {
    ovraglTF::Mesh mesh;
    mesh.material = m_in.Index();
    for (size_t n = m_in.Byte() % 3; n > 0; --n) {
      tinygltf::Primitive primitive;
      primitive.attributes["POSITION"] = m_in.Index();
      primitive.material = m_in.Index();
      primitive.mode = m_in.Byte() % 7;
      mesh.primitives.push_back(std::move(primitive));
    }
    mesh.name = Text();
    mesh.extras = Extras();
    const int node = m_in.Index();
    Returns(OVRAGLTFUtilities::Add(m_data, mesh, node), m_data->meshCount);
  }

  void AddSampler() {
    static const int kFilters[] = {-1, 9728, 9729, 9984, 9987};
    static const int kWraps[] = {10497, 33071, 33648};
    ovraglTF::Sampler sampler;
    sampler.minFilter = m_in.Pick(kFilters);
    sampler.magFilter = m_in.Pick(kFilters);
    sampler.wrapS = m_in.Pick(kWraps);
    sampler.wrapT = m_in.Pick(kWraps);
    sampler.name = Text();
    Returns(OVRAGLTFUtilities::Add(m_data, sampler), m_data->samplerCount);
  }

  void AddTexture() {
    ovraglTF::Texture texture;
    texture.source = m_in.Index();
    texture.sampler = m_in.Index();
    texture.name = Text();
    Returns(OVRAGLTFUtilities::Add(m_data, texture), m_data->textureCount);
  }

  // A node as a converter might hand it over. Its own child list may name the
  // node itself or no node at all; other structure comes from the utilities,
  // so the tree stays a tree and a clone copies at most every node once.
  ovraglTF::Node Node() {
    ovraglTF::Node node;
    node.mesh = m_in.Index();
    node.camera = m_in.Index();
    node.material = m_in.Index();
    node.name = Text();
    node.extras = Extras();
    if (m_in.Byte() & 1) node.translation = {Number(), Number(), Number()};
    const int self = m_data->nodeCount;
    const int strayChildren[] = {self, -1, std::numeric_limits<int>::max(), self + 7};
    for (size_t n = m_in.Byte() % 3; n > 0; --n) node.children.push_back(m_in.Pick(strayChildren));
    return node;
  }

  void AddNode() {
    if (m_data->nodeCount >= kMaxNodes) return;
    ovraglTF::Node node = Node();
    const int parent = m_in.Index();
    Returns(OVRAGLTFUtilities::Add(m_data, node, parent), m_data->nodeCount);
  }

  void AddExtras() {
    const int node = m_in.Index();
    std::string value = Text();
    std::string name = Text();
    OVRAGLTFUtilities::AddExtras(m_data, node, std::move(value), std::move(name));
  }

  void AddMatrix() {
    float matrix[16];
    for (float& value : matrix) value = static_cast<float>(Number());
    const int node = m_in.Index();
    if (OVRAGLTFUtilities::Add(m_data, matrix, node) != node) Fail("Add of a matrix returned another index");
  }

  void Clone() {
    if (m_data->nodeCount >= kMaxNodes / 2) return;
    ovraglTF::Node node = Node();
    const int source = m_in.Index();
    const int parent = m_in.Index();
    const int before = m_data->nodeCount;
    const int copy = OVRAGLTFUtilities::Clone(m_data, node, source, parent);
    if (copy == -1 ? m_data->nodeCount != before : copy != before)
      Fail("Clone returned an index other than the node count");
    if (static_cast<size_t>(m_data->nodeCount) != m_data->model->nodes.size())
      Fail("Clone left the node count apart from the node list");
  }

  // An Add that appends returns the count on entry, and the count then matches the list again.
  void Returns(int index, int countAfter) {
    if (index != countAfter - 1) Fail("an Add returned an index other than the count on entry");
  }

  Input& m_in;
  std::shared_ptr<importData> m_data;
  bool m_validGltf = true;
  bool m_invalidText = false;
};

// ---------------------------------------------------------------------------
// Saving and checking the outcome.

// In memory where there is such a folder: every save syncs its file, which
// on a disk would set the pace of the whole run.
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "ovra-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) Fail("cannot create a temporary folder");
    return std::filesystem::path(pattern);
  }();
  return folder;
}

// The library writes an empty list as null, but a number JSON cannot carry
// too: outside extras and extensions (whose empty lists the model may hold),
// only those lists may be null. glTF has no null records either, and no
// extras deeper than the save allows. Walks without recursion.
const char* CheckNullsAndDepth(const nlohmann::json& root) {
  static const std::vector<std::string> kEmptyLists = {"primitives", "attributes", "channels", "samplers", "targets"};
  struct Item {
    const nlohmann::json* value;
    int depth;
    bool free;  // inside extras or extensions
  };
  std::vector<Item> pending = {{&root, 0, false}};
  while (!pending.empty()) {
    const Item item = pending.back();
    pending.pop_back();
    // Five levels above the extras at most: the file, a list, a record, a part and its list.
    if (item.depth > kMaxExtrasDepth + 6) return "a saved file nests deeper than the save allows";
    if (item.value->is_array()) {
      for (const auto& element : *item.value) {
        if (element.is_null() && !item.free) return "a saved file holds a null record or number";
        pending.push_back({&element, item.depth + 1, item.free});
      }
    } else if (item.value->is_object()) {
      for (const auto& member : item.value->items()) {
        const bool free = item.free || member.key() == "extras" || member.key() == "extensions";
        const bool emptyList =
            std::find(kEmptyLists.begin(), kEmptyLists.end(), member.key()) != kEmptyLists.end();
        if (member.value().is_null() && !free && !emptyList) return "a saved file holds null for a number";
        pending.push_back({&member.value(), item.depth + 1, free});
      }
    }
  }
  return nullptr;
}

// The whole file is there: a GLB's header and chunks add up to its size and
// its JSON chunk parses; a JSON file parses as a whole. Returns the JSON.
nlohmann::json CheckComplete(const std::string& bytes, bool binary) {
  auto word = [&](size_t at) {
    uint32_t value = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);
    return value;
  };
  std::string json = bytes;
  if (binary) {
    if (bytes.size() < 20 || word(0) != 0x46546C67u || word(4) != 2 || word(8) != bytes.size())
      Fail("GLB header does not describe the file");
    const uint32_t jsonLength = word(12);
    if (word(16) != 0x4E4F534Au || jsonLength % 4 != 0 || 20ull + jsonLength > bytes.size())
      Fail("GLB JSON chunk is broken");
    const size_t rest = bytes.size() - 20 - jsonLength;
    if (rest != 0 && (rest < 8 || word(20 + jsonLength) + 8ull != rest || word(24 + jsonLength) != 0x004E4942u))
      Fail("GLB BIN chunk is broken");
    json = bytes.substr(20, jsonLength);
  }
  nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
  if (root.is_discarded() || !root.is_object()) Fail("the written JSON does not parse");
  return root;
}

void CheckLoads(const std::string& path, bool binary) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string error, warning;
  const bool loaded = binary ? loader.LoadBinaryFromFile(&model, &error, &warning, path)
                             : loader.LoadASCIIFromFile(&model, &error, &warning, path);
  if (!loaded) Fail("the loader refuses the file of a valid model: " + error + "\n" + ovratest::ReadBytes(path).substr(0, 4000));
}

void CheckSave(Builder& builder, const char* name, bool earlierFile) {
  const bool binary = std::strcmp(name, "model.glb") == 0;
  const std::string path = (Folder() / name).string();
  const std::string earlier = "an earlier file";
  if (earlierFile) std::ofstream(path, std::ios::binary) << earlier;

  OVRADocument* made = nullptr;
  if (OVRAGLTFCreateWriteDocument(made) != 0 || !made) Fail("no document");
  auto* document = dynamic_cast<OVRAGLTFDocument*>(made);
  document->SetFileHandle(OVRAFileHandle(new OVRAFile(OVRAFilePath(OVRAString(path.c_str(), "UTF8")))));
  document->SetImportData(builder.Data());
  int32_t result = 0;
  bool thrown = false;
  try {
    result = document->DoSave().GetCode();
  } catch (const nlohmann::json::type_error& error) {
    if (error.id != 316 || !builder.HasInvalidText()) Fail(std::string("unexpected JSON error: ") + error.what());
    thrown = true;
  }
  document->LowerReference();

  const std::vector<std::string> left = ovratest::ListDir(Folder());
  if (result == 0 && !thrown) {
    if (left != std::vector<std::string>{name}) Fail("a successful save left other files than its target");
    const std::string bytes = ovratest::ReadBytes(path);
    const nlohmann::json root = CheckComplete(bytes, binary);
    if (const char* broken = CheckNullsAndDepth(root)) Fail(broken);
    if (builder.ValidGltf()) CheckLoads(path, binary);
  } else {
    if (!thrown && result != OVRA_FAILURE) Fail("a failed save returned " + std::to_string(result));
    const std::vector<std::string> expected = earlierFile ? std::vector<std::string>{name} : std::vector<std::string>{};
    if (left != expected) Fail("a failed save left a file behind");
    if (earlierFile && ovratest::ReadBytes(path) != earlier) Fail("a failed save changed the earlier file");
  }
  std::filesystem::remove(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t flags = in.Byte();
  Builder builder(in);
  builder.Run();
  CheckSave(builder, "model.gltf", flags & 1);
  CheckSave(builder, "model.glb", flags & 2);
  return 0;
}

// ---------------------------------------------------------------------------
// Seeds: small call sequences that reach each operation and the save paths.

namespace {

class Seed {
public:
  Seed& Op(uint8_t op) { return Byte(op); }
  Seed& Byte(uint8_t b) {
    m_bytes.push_back(static_cast<char>(b));
    return *this;
  }
  Seed& Index(int i) { return Byte(static_cast<uint8_t>(i + kIndexBias)); }
  Seed& Size(uint16_t n) { return Byte(n & 0xFF).Byte(n >> 8); }
  Seed& Text(const std::string& text) {
    Byte(static_cast<uint8_t>(text.size()));
    m_bytes += text;
    return *this;
  }
  // A node record: mesh, camera, material, name, extras, translation, children.
  Seed& Node(int mesh, const std::string& name) {
    return Index(mesh).Index(-1).Index(-1).Text(name).Byte(0).Byte(0).Byte(0);
  }
  std::string Bytes() const { return m_bytes; }

private:
  std::string m_bytes;
};

}  // namespace

std::vector<std::string> FuzzSeeds() {
  std::vector<std::string> seeds;
  // Flags, one scene.
  seeds.push_back(Seed().Byte(3).Byte(1).Bytes());
  // A buffer of 5 bytes, a view, an accessor, a mesh on a root node, a material.
  seeds.push_back(Seed().Byte(0).Byte(1)
                      .Op(kNode).Node(-1, "root").Index(-1)
                      .Op(kBuffer).Size(5).Byte(1).Byte(0).Text("bin").Byte(0)
                      .Op(kBufferView).Index(0).Size(0).Size(4).Byte(0).Byte(1).Text("")
                      .Op(kAccessor).Index(0).Size(0).Byte(5).Byte(0).Size(1).Byte(0).Byte(0).Text("").Byte(0)
                      .Op(kMaterial).Byte(4).Byte(108).Byte(108).Byte(108).Byte(104).Text("").Byte(0).Index(-1)
                      .Text("paint").Byte(0).Index(0)
                      .Op(kMesh).Index(-1).Byte(1).Index(0).Index(-1).Byte(4).Text("part").Byte(0).Index(0)
                      .Bytes());
  // A 2x2 RGB image named wood, a sampler and a texture.
  seeds.push_back(Seed().Byte(0).Byte(0)
                      .Op(kImage).Index(2).Index(2).Index(3).Byte(0).Byte(0).Size(12).Byte(7).Byte(0).Byte(0)
                      .Text("wood").Byte(0)
                      .Op(kSampler).Byte(1).Byte(2).Byte(0).Byte(0).Text("")
                      .Op(kTexture).Index(0).Index(0).Text("").Bytes());
  // A tree cloned under its own leaf, extras, a matrix and the default camera.
  seeds.push_back(Seed().Byte(2).Byte(1)
                      .Op(kNode).Node(-1, "S").Index(-1)
                      .Op(kNode).Node(-1, "A").Index(0)
                      .Op(kNode).Node(-1, "C").Index(1)
                      .Op(kClone).Node(-1, "copy").Index(0).Index(2)
                      .Op(kExtras).Index(1).Text("A-12").Text("partNumber")
                      .Op(kMatrix).Byte(108).Byte(100).Byte(100).Byte(100).Byte(100).Byte(108).Byte(100).Byte(100)
                      .Byte(100).Byte(100).Byte(108).Byte(100).Byte(104).Byte(100).Byte(100).Byte(108).Index(1)
                      .Op(kNoMeshCamera).Index(2)
                      .Bytes());
  // A node name that is not UTF-8 and one with an embedded NUL.
  seeds.push_back(Seed().Byte(1).Byte(1)
                      .Op(kNode).Node(-1, std::string("\xff\xfe", 2)).Index(-1)
                      .Op(kNode).Node(-1, std::string("a\0b", 3)).Index(0)
                      .Bytes());
  return seeds;
}
