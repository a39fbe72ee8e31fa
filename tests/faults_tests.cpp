// Faults of the host and of the file system around a save and a header load:
// each gives its promised result, and no save leaves a partial target or a
// stray temporary file behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "OVRAHostTesting.h"
#include "OVRAGLTFUtilities.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using ovratest::HostDocument;
using ovratest::ListDir;
using ovratest::ReadBytes;
using ovratest::TempDir;

const std::string kEarlier = "an earlier file";

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// One node and `buffers` buffers of `bytes` bytes, so that its file size is known to grow with them.
std::shared_ptr<importData> ModelWithBuffer(size_t bytes, int buffers = 1) {
  std::shared_ptr<importData> data = ovratest::NewImportData();
  data->model->scenes.emplace_back();
  ovraglTF::Node node;
  node.name = "plate";
  OVRAGLTFUtilities::Add(data, node, -1);
  for (int i = 0; i < buffers; ++i) {
    ovraglTF::Buffer buffer;
    buffer.data.resize(bytes);
    for (size_t j = 0; j < bytes; ++j) buffer.data[j] = static_cast<unsigned char>(j * 7);
    OVRAGLTFUtilities::Add(data, buffer);
  }
  return data;
}

int32_t SaveTo(const std::string& path, size_t bytes, int buffers = 1) {
  HostDocument document;
  std::shared_ptr<importData> data = ModelWithBuffer(bytes, buffers);
  document.SetPath(path);
  document->SetImportData(data);
  return document->DoSave().GetCode();
}

// Saves `data` over an earlier file in each form: a failed save leaves it, a
// successful one replaces it, and no other file appears.
void ExpectSavesOverEarlierFiles(std::shared_ptr<importData> data, int32_t result) {
  TempDir folder;
  for (const char* name : {"model.gltf", "model.glb"}) {
    const std::string target = folder / name;
    WriteFile(target, kEarlier);
    HostDocument document;
    document.SetPath(target);
    document->SetImportData(data);
    EXPECT_EQ(document->DoSave(), result) << name;
    EXPECT_EQ(ReadBytes(target) == kEarlier, result != 0) << name;
  }
  EXPECT_EQ(ListDir(folder.path()), (std::vector<std::string>{"model.glb", "model.gltf"}));
}

// ---------------------------------------------------------------------------
// Faults the host stand-in injects or the target's path brings.

struct Fault {
  const char* name;
  // The target's name in the test's folder; empty: the document gets no file at all.
  std::string target;
  std::function<void(OVRAHostTesting::Hooks&)> inject;
  int32_t saveResult;
  int32_t headerResult;
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

class HostFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(HostFaults, GiveTheirResultAndLeaveNoStrayFile) {
  const Fault& fault = GetParam();
  TempDir folder;
  const std::string target = fault.target.empty() ? "" : folder / fault.target;
  // An earlier file stands where the target can be written.
  const bool earlier = !target.empty() && fs::is_directory(fs::path(target).parent_path());
  if (earlier) WriteFile(target, kEarlier);
  const std::vector<std::string> before = ListDir(folder.path());

  OVRAHostTesting::ScopedHooks hooks;
  if (fault.inject) fault.inject(*hooks);
  HostDocument document;
  if (!target.empty()) document.SetPath(target);
  std::shared_ptr<importData> data = ModelWithBuffer(100);
  document->SetImportData(data);

  EXPECT_EQ(document->DoSave(), fault.saveResult);
  EXPECT_EQ(ListDir(folder.path()), before) << "a file appeared or went";
  if (earlier) {
    // A failed save leaves the earlier file; a successful one replaces it.
    EXPECT_EQ(ReadBytes(target) == kEarlier, fault.saveResult != 0);
  }

  const std::string written = earlier ? ReadBytes(target) : "";
  EXPECT_EQ(document->DoLoadHeader(), fault.headerResult);
  if (earlier) {
    EXPECT_EQ(ReadBytes(target), written) << "loading the header changed the file";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HostFaults,
    ::testing::Values(
        // No file: the path is empty, so nothing is written and nothing is found.
        Fault{"NoFileHandle", "", nullptr, OVRA_SUCCESS, OVRA_FILE_NOT_FOUND},
        Fault{"UnconvertiblePath", "model\xff.glb", nullptr, OVRA_FAILURE, OVRA_FILE_NOT_FOUND},
        Fault{"MissingDirectory", "missing/model.gltf", nullptr, OVRA_FAILURE, OVRA_FILE_NOT_FOUND},
        // The header comes from the file system only; its faults leave the save alone.
        Fault{"NoHeaderRecord", "model.glb",
              [](OVRAHostTesting::Hooks& h) {
                h.refuseFileHeaderCreation = true;
                h.getFileHeaderResult = OVRA_FAILURE;
              },
              OVRA_SUCCESS, OVRA_SUCCESS},
        Fault{"ModificationTimeUnreadable", "model.gltf",
              [](OVRAHostTesting::Hooks& h) { h.failModificationDate = true; }, OVRA_SUCCESS, OVRA_FAILURE}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Bounds of an integer accessor are written as int: one that int cannot hold
// is refused before anything is written (found by fuzzing).

struct Bound {
  int componentType;
  double value;
  int32_t result;
};

void PrintTo(const Bound& bound, std::ostream* out) {
  char value[32];
  std::snprintf(value, sizeof value, "%.12g", bound.value);
  *out << bound.componentType << " " << value;
}

class AccessorBound : public ::testing::TestWithParam<Bound> {};

TEST_P(AccessorBound, IsWrittenOnlyWhenItFits) {
  std::shared_ptr<importData> data = ModelWithBuffer(16);
  ovraglTF::Accessor accessor;
  accessor.componentType = GetParam().componentType;
  accessor.type = TINYGLTF_TYPE_SCALAR;
  accessor.count = 1;
  accessor.minValues = {0};
  accessor.maxValues = {GetParam().value};
  OVRAGLTFUtilities::Add(data, accessor);
  ExpectSavesOverEarlierFiles(data, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, AccessorBound,
    ::testing::Values(Bound{TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, 2147483647.0, OVRA_SUCCESS},
                      Bound{TINYGLTF_COMPONENT_TYPE_SHORT, -2147483648.5, OVRA_SUCCESS},
                      Bound{TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, 2147483648.0, OVRA_FAILURE},
                      Bound{TINYGLTF_COMPONENT_TYPE_SHORT, -2147483649.0, OVRA_FAILURE},
                      Bound{TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, 1e300, OVRA_FAILURE},
                      Bound{TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, HUGE_VAL, OVRA_FAILURE},
                      Bound{TINYGLTF_COMPONENT_TYPE_BYTE, -HUGE_VAL, OVRA_FAILURE},
                      Bound{TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, NAN, OVRA_FAILURE},
                      // Float bounds are written as doubles, whatever their size.
                      Bound{TINYGLTF_COMPONENT_TYPE_FLOAT, 1e300, OVRA_SUCCESS}),
    ovratest::PrintedName());

// ---------------------------------------------------------------------------
// A number JSON has no text for, or extras nested past the bound, is refused
// before the target is touched; the writer would put null there, or copy the
// nested tree at every level and run out of stack.

using ovraglTF::Value;

// `depth` arrays, one inside the other, around a number; built and taken
// apart without recursion, which a deep tree would overflow.
Value Nested(size_t depth) {
  Value value(1);
  for (size_t i = 0; i < depth; ++i) {
    Value::Array outer;
    outer.push_back(std::move(value));  // an initializer list would copy the tree
    value = Value(std::move(outer));
  }
  return value;
}

void Dismantle(Value& value) {
  while (value.IsArray() && !value.Get<Value::Array>().empty()) {
    Value inner = std::move(value.Get<Value::Array>().front());
    value = std::move(inner);
  }
}

struct Spoil {
  const char* name;
  std::function<void(ovraglTF::Model&)> apply;
  int32_t result;
};

void PrintTo(const Spoil& spoil, std::ostream* out) { *out << spoil.name; }

class ModelContent : public ::testing::TestWithParam<Spoil> {};

TEST_P(ModelContent, IsRefusedBeforeWritingWhenJsonCannotCarryIt) {
  std::shared_ptr<importData> data = ModelWithBuffer(16);
  ovraglTF::Model& model = *data->model;
  model.materials.emplace_back();
  model.cameras.emplace_back();
  model.cameras[0].type = "perspective";
  model.cameras[0].perspective.yfov = 0.8;
  model.cameras[0].perspective.znear = 0.1;
  GetParam().apply(model);
  ExpectSavesOverEarlierFiles(data, GetParam().result);
  for (ovraglTF::Node& node : model.nodes) Dismantle(node.extras);
}

const double kNaN = std::nan("");

INSTANTIATE_TEST_SUITE_P(
    Numbers, ModelContent,
    ::testing::Values(
        Spoil{"NodeMatrixNaN", [](ovraglTF::Model& m) { m.nodes[0].matrix.assign(16, kNaN); }, OVRA_FAILURE},
        Spoil{"NodeTranslationInfinite", [](ovraglTF::Model& m) { m.nodes[0].translation = {0, HUGE_VAL, 0}; },
              OVRA_FAILURE},
        Spoil{"BaseColorInfinite",
              [](ovraglTF::Model& m) { m.materials[0].pbrMetallicRoughness.baseColorFactor[2] = -HUGE_VAL; },
              OVRA_FAILURE},
        Spoil{"NormalScaleNaN", [](ovraglTF::Model& m) { m.materials[0].normalTexture.scale = kNaN; }, OVRA_FAILURE},
        Spoil{"CameraFieldOfViewInfinite", [](ovraglTF::Model& m) { m.cameras[0].perspective.yfov = HUGE_VAL; },
              OVRA_FAILURE},
        Spoil{"FloatAccessorBoundNaN",
              [](ovraglTF::Model& m) {
                m.accessors.emplace_back();
                m.accessors[0].componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
                m.accessors[0].type = TINYGLTF_TYPE_SCALAR;
                m.accessors[0].maxValues = {kNaN};
              },
              OVRA_FAILURE},
        Spoil{"LightRangeInfinite",
              [](ovraglTF::Model& m) {
                m.lights.emplace_back();
                m.lights[0].range = HUGE_VAL;
              },
              OVRA_FAILURE},
        Spoil{"NaNDeepInNodeExtras",
              [](ovraglTF::Model& m) {
                m.nodes[0].extras = Value(Value::Object{{"a", Value(Value::Array{Value(1), Value(kNaN)})}});
              },
              OVRA_FAILURE},
        Spoil{"InfinityInASceneExtension",
              [](ovraglTF::Model& m) { m.scenes[0].extensions["EXT_test"] = Value(HUGE_VAL); }, OVRA_FAILURE},
        Spoil{"NaNInTheModelsExtras", [](ovraglTF::Model& m) { m.extras = Value(kNaN); }, OVRA_FAILURE},
        Spoil{"ExtrasAtTheBound", [](ovraglTF::Model& m) { m.nodes[0].extras = Nested(100); }, OVRA_SUCCESS},
        Spoil{"ExtrasPastTheBound", [](ovraglTF::Model& m) { m.nodes[0].extras = Nested(101); }, OVRA_FAILURE},
        Spoil{"ExtrasDeeperThanAnyStack", [](ovraglTF::Model& m) { m.nodes[0].extras = Nested(200000); },
              OVRA_FAILURE}),
    [](const ::testing::TestParamInfo<Spoil>& info) { return std::string(info.param.name); });

// A JPEG of busy pixels drives the encoder's bit buffer past int's sign bit,
// which the sanitized builds must accept (found by fuzzing); the file loads.
TEST(JpegImage, OfBusyPixelsIsSavedAndLoads) {
  TempDir folder;
  for (const char* name : {"model.gltf", "model.glb"}) {
    std::shared_ptr<importData> data = ModelWithBuffer(16);
    ovraglTF::Image image;
    image.name = "grain";
    image.mimeType = "image/jpeg";
    image.width = image.height = 64;
    image.component = 3;
    image.bits = 8;
    image.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image.image.resize(64 * 64 * 3);
    for (size_t i = 0; i < image.image.size(); ++i) image.image[i] = static_cast<unsigned char>(i * i * 31 >> 3);
    OVRAGLTFUtilities::Add(data, image);
    HostDocument document;
    document.SetPath(folder / name);
    document->SetImportData(data);
    ASSERT_EQ(document->DoSave(), 0) << name;

    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string error, warning;
    const bool binary = std::string(name) == "model.glb";
    EXPECT_TRUE(binary ? loader.LoadBinaryFromFile(&model, &error, &warning, folder / name)
                       : loader.LoadASCIIFromFile(&model, &error, &warning, folder / name))
        << name << ": " << error;
    ASSERT_EQ(model.images.size(), 1u) << name;
    // Decoded back from the embedded JPEG.
    EXPECT_EQ(model.images[0].width, 64) << name;
    EXPECT_EQ(model.images[0].height, 64) << name;
    EXPECT_EQ(model.images[0].image.size(), size_t{64 * 64} * static_cast<size_t>(model.images[0].component)) << name;
  }
}

// ---------------------------------------------------------------------------
// A write that fails part-way, down to the very last byte of the file.

// The limits that cut a save of `bytes`: none written, every base64 text cut
// at its start and around the ends of its pieces (3 * 2^18 bytes of data,
// 2^20 characters, each), half-way and one byte short of the end.
std::vector<uintmax_t> CuttingLimits(const std::string& bytes) {
  std::vector<uintmax_t> limits = {0, bytes.size() / 2, bytes.size() - 1};
  const std::string prefix = "base64,";
  for (size_t at = bytes.find(prefix); at != std::string::npos; at = bytes.find(prefix, at + 1)) {
    const size_t start = at + prefix.size();
    const size_t end = bytes.find('"', start);
    for (size_t piece = start; piece < end; piece += size_t(1) << 20)
      for (size_t limit : {piece - 1, piece, piece + 1})
        if (limit < bytes.size()) limits.push_back(limit);
  }
  return limits;
}

class WriteLimit : public ::testing::TestWithParam<const char*> {};

TEST_P(WriteLimit, FailsAtAnyByteAndLeavesTheEarlierFile) {
  TempDir folder;
  const std::string target = folder / GetParam();
  // In a GLB the first buffer is the BIN chunk's data, the second base64 text.
  constexpr size_t kPayload = 2 * 786432 + 1000;
  ASSERT_EQ(SaveTo(target, kPayload, 2), 0);
  const std::vector<uintmax_t> limits = CuttingLimits(ReadBytes(target));
  ASSERT_GE(limits.size(), 9u) << "no base64 text of several pieces";
  for (const uintmax_t limit : limits) {
    WriteFile(target, kEarlier);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Writes past the limit fail as on a full disk instead of killing the process.
      ::signal(SIGXFSZ, SIG_IGN);
      const struct rlimit rl = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
      ::setrlimit(RLIMIT_FSIZE, &rl);
      ::_exit(SaveTo(target, kPayload, 2) == OVRA_FAILURE ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail with a limit of " << limit << " bytes";
    EXPECT_EQ(ReadBytes(target), kEarlier) << "limit " << limit;
    EXPECT_EQ(ListDir(folder.path()), std::vector<std::string>{GetParam()}) << "limit " << limit;
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, WriteLimit, ::testing::Values("model.gltf", "model.glb"), ovratest::PrintedName());

// ---------------------------------------------------------------------------
// The target is changed under a running save.

TEST(TargetChanged, ADirectoryInItsPlaceFailsTheSave) {
  TempDir folder;
  for (const char* name : {"model.gltf", "model.glb"}) {
    fs::create_directory(folder / name);
    WriteFile(folder / name + "/inside", kEarlier);
    EXPECT_EQ(SaveTo(folder / name, 100), OVRA_FAILURE) << name;
    EXPECT_EQ(ReadBytes(folder / name + "/inside"), kEarlier) << name;
  }
  EXPECT_EQ(ListDir(folder.path()), (std::vector<std::string>{"model.glb", "model.gltf"}));
}

struct Intrusion {
  const char* name;
  // Done over and over while the save runs.
  std::function<void(const fs::path& folder, const fs::path& target)> act;
  // Whether the save may fail; a target that changes must not make it fail.
  bool mayFail;
};

void PrintTo(const Intrusion& intrusion, std::ostream* out) { *out << intrusion.name; }

class TargetChangedWhileSaving : public ::testing::TestWithParam<Intrusion> {};

// Whichever acts last, the save or the intruder, the target ends as one whole
// file (the save's or the intruder's) or not at all, and no temporary file
// stays behind.
TEST_P(TargetChangedWhileSaving, LeavesAWholeFileOrNone) {
  constexpr size_t kPayload = 4 << 20;
  for (const char* name : {"model.gltf", "model.glb"}) {
    TempDir reference;
    ASSERT_EQ(SaveTo(reference / name, kPayload), 0);
    const std::string expected = ReadBytes(reference / name);

    TempDir scratch;
    const fs::path folder = scratch.path() / "out";
    fs::create_directory(folder);
    const fs::path target = folder / name;
    WriteFile(target.string(), kEarlier);
    std::atomic<bool> saving{true};
    std::thread intruder([&] {
      while (saving) GetParam().act(folder, target);
    });
    const int32_t result = SaveTo(target.string(), kPayload);
    saving = false;
    intruder.join();

    if (GetParam().mayFail) {
      EXPECT_TRUE(result == OVRA_SUCCESS || result == OVRA_FAILURE) << name << ": " << result;
    } else {
      EXPECT_EQ(result, OVRA_SUCCESS) << name;
    }
    for (const std::string& entry : ListDir(folder)) {
      if (entry != name) ADD_FAILURE() << name << ": left behind " << entry;
    }
    if (fs::exists(target)) {
      const std::string bytes = ReadBytes(target.string());
      EXPECT_TRUE(bytes == expected || bytes == kEarlier)
          << name << ": a target of " << bytes.size() << " bytes is neither the save's nor the intruder's";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Intruders, TargetChangedWhileSaving,
    ::testing::Values(
        Intrusion{"Removed",
                  [](const fs::path&, const fs::path& target) {
                    std::error_code ignored;
                    fs::remove(target, ignored);
                  },
                  false},
        Intrusion{"Replaced", [](const fs::path&, const fs::path& target) { WriteFile(target.string(), kEarlier); },
                  false},
        // The save's temporary file goes with the folder; the save then fails.
        Intrusion{"FolderRemoved",
                  [](const fs::path& folder, const fs::path&) {
                    std::error_code ignored;
                    fs::remove_all(folder, ignored);
                  },
                  true}),
    [](const ::testing::TestParamInfo<Intrusion>& info) { return std::string(info.param.name); });

}  // namespace
