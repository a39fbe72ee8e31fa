// Documents with their own import data are used on many threads at once:
// every file must come out exactly as a single-threaded save writes it.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OVRAGLTFUtilities.h"
#include "TestSupport.h"

namespace {

using ovratest::HostDocument;
using ovratest::TempDir;

constexpr int kThreads = 16;
constexpr int kRounds = 8;
constexpr int kVariants = 4;

// Lets every thread start its saves at the same moment.
class StartLine {
public:
  explicit StartLine(int threads) : m_waiting(threads) {}
  void ArriveAndWait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (--m_waiting == 0) m_open.notify_all();
    m_open.wait(lock, [this] { return m_waiting == 0; });
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_open;
  int m_waiting;
};

// A model that touches every part of the writer: buffers, an encoded image,
// materials, meshes, a cloned subtree, extras, a matrix and the default camera.
// `variant` changes its sizes and contents.
std::shared_ptr<importData> BuildModel(int variant) {
  std::shared_ptr<importData> data = ovratest::NewImportData();
  data->model->scenes.emplace_back();

  ovraglTF::Node root;
  root.name = "assembly " + std::to_string(variant);
  const int rootIndex = OVRAGLTFUtilities::Add(data, root, -1);

  ovraglTF::Buffer buffer;
  buffer.data.assign(1000 + 997 * variant, static_cast<unsigned char>(variant));
  const int bufferIndex = OVRAGLTFUtilities::Add(data, buffer);
  ovraglTF::BufferView view;
  view.buffer = bufferIndex;
  view.byteLength = 12 * (1 + variant);
  const int viewIndex = OVRAGLTFUtilities::Add(data, view);
  ovraglTF::Accessor positions;
  positions.bufferView = viewIndex;
  positions.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  positions.type = TINYGLTF_TYPE_VEC3;
  positions.count = 1 + variant;
  const int accessorIndex = OVRAGLTFUtilities::Add(data, positions);

  ovraglTF::Image image;
  image.name = "wood";
  image.mimeType = "image/png";
  image.width = image.height = 8 + variant;
  image.component = 3;
  image.bits = 8;
  image.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image.image.resize(static_cast<size_t>(image.width * image.height * 3));
  for (size_t i = 0; i < image.image.size(); ++i) image.image[i] = static_cast<unsigned char>(i * (variant + 3));
  OVRAGLTFUtilities::Add(data, image);

  ovraglTF::Material cover;
  cover.pbrMetallicRoughness.baseColorFactor = {0.2, 0.4, 0.6, variant % 2 ? 0.5 : 1.0};
  OVRAGLTFUtilities::Add(data, cover, rootIndex);

  ovraglTF::Node part;
  part.name = "part";
  const int partIndex = OVRAGLTFUtilities::Add(data, part, rootIndex);
  ovraglTF::Mesh mesh;
  tinygltf::Primitive primitive;
  primitive.attributes["POSITION"] = accessorIndex;
  mesh.primitives.push_back(primitive);
  OVRAGLTFUtilities::Add(data, mesh, partIndex);
  OVRAGLTFUtilities::AddExtras(data, partIndex, "A-" + std::to_string(variant), "partNumber");

  const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.1f * variant, 0, 0, 1};
  for (int copy = 0; copy < 3 + variant; ++copy) {
    ovraglTF::Node bolt;
    const int boltIndex = OVRAGLTFUtilities::Clone(data, bolt, partIndex, rootIndex);
    OVRAGLTFUtilities::Add(data, matrix, boltIndex);
  }
  ovraglTF::Node reference;
  reference.name = "reference";
  OVRAGLTFUtilities::NoMeshInsertCamera(data, OVRAGLTFUtilities::Add(data, reference, rootIndex));
  return data;
}

const char* const kForms[] = {".gltf", ".glb"};

#if defined(_WIN32)
// Windows renames nothing over a file that another handle has open, so there a
// save that keeps meeting the other saves' handles of its target may fail,
// leaving the file another one wrote.
constexpr bool kMeetingSavesMayFail = true;
#else
constexpr bool kMeetingSavesMayFail = false;
#endif

// Saves a freshly built model of `variant` through a new document; true when
// it failed as a save meeting others of the same target may.
bool Save(int variant, const std::string& path, bool meetsOthers = false) {
  HostDocument document;
  std::shared_ptr<importData> data = BuildModel(variant);
  document.SetPath(path);
  document->SetImportData(data);
  const OVRAResult result = document->DoSave();
  if (meetsOthers && kMeetingSavesMayFail && result == OVRA_FAILURE) return true;
  EXPECT_EQ(result, 0) << path;
  return false;
}

TEST(ParallelDocuments, EveryFileEqualsTheSingleThreadedSave) {
  TempDir reference;
  std::vector<std::string> expected[2];
  for (int form = 0; form < 2; ++form) {
    for (int variant = 0; variant < kVariants; ++variant) {
      const std::string path = reference / ("model" + std::to_string(variant) + kForms[form]);
      Save(variant, path);
      expected[form].push_back(ovratest::ReadBytes(path));
      ASSERT_FALSE(expected[form].back().empty());
    }
  }

  // All threads write into one folder; each round starts at the same moment.
  TempDir shared;
  StartLine start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.ArriveAndWait();
      for (int round = 0; round < kRounds; ++round) {
        for (int form = 0; form < 2; ++form) {
          const int variant = (t + round) % kVariants;
          const std::string path =
              shared / ("t" + std::to_string(t) + "-r" + std::to_string(round) + kForms[form]);
          Save(variant, path);
          EXPECT_TRUE(ovratest::ReadBytes(path) == expected[form][static_cast<size_t>(variant)]) << path;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  // Nothing but the targets: no temporary file survives any of the saves.
  EXPECT_EQ(ovratest::ListDir(shared.path()).size(), static_cast<size_t>(kThreads * kRounds * 2));
}

// Several documents replace the same target at once: whichever rename lands
// last, the file is one complete save and no temporary file stays behind.
TEST(ParallelDocuments, SavesOfOneTargetLeaveOneCompleteFile) {
  TempDir folder;
  for (const char* form : kForms) {
    const std::string path = folder / (std::string("shared") + form);
    Save(0, path);
    const std::string expected = ovratest::ReadBytes(path);
    StartLine start(kThreads);
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&] {
        start.ArriveAndWait();
        for (int round = 0; round < kRounds; ++round) failed += Save(0, path, /*meetsOthers=*/true);
      });
    for (std::thread& thread : threads) thread.join();
    EXPECT_TRUE(ovratest::ReadBytes(path) == expected) << path;
    EXPECT_LT(failed, kThreads * kRounds / 8) << "most saves get through";
  }
  EXPECT_EQ(ovratest::ListDir(folder.path()), (std::vector<std::string>{"shared.glb", "shared.gltf"}));
}

}  // namespace
