// DoSave against the glTF library's own file writer on an equal model, and
// against the floor, the same bytes written with plain write calls: one
// 256 MiB buffer, and 10^5 and 10^6 nodes with a mesh each, in both forms.
// Each iteration writes the same file all three ways; the reported time is
// DoSave's, the counters give the times, the heap peaks and their ratios.
// DoSave syncs the file and its folder, the library and the floor do not:
// the *_synced_ms counters add what syncing their file and folder afterwards
// takes, so durable_ratio and to_durable_floor compare at equal durability.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <utility>

#include "OVRAGLTFDocument.h"
#include "OVRAGLTFEntryPoints.h"
#include "OVRAGLTFImportData.h"

// The tests' and benchmarks' own copy of the library, for the direct call;
// the module's is hidden.
#include <tiny_gltf.h>

// --- Heap accounting: every operator new of the process, the module's included.

namespace {

std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};
constexpr size_t kHeader = alignof(std::max_align_t);

void* Allocate(size_t size) {
  void* block = std::malloc(size + kHeader);
  if (!block) return nullptr;
  *static_cast<size_t*>(block) = size;
  const size_t live = g_live.fetch_add(size) + size;
  size_t peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void Release(void* pointer) {
  if (!pointer) return;
  void* block = static_cast<char*>(pointer) - kHeader;
  g_live.fetch_sub(*static_cast<size_t*>(block));
  std::free(block);
}

}  // namespace

void* operator new(size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace {

struct Measured {
  double seconds;
  double peakBytes;  // above what was live when the write began
};

Measured Measure(const std::function<void()>& write) {
  const size_t before = g_live.load();
  g_peak.store(before);
  const auto start = std::chrono::steady_clock::now();
  write();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return {elapsed.count(), double(g_peak.load() - before)};
}

// --- Equal models, one of each type --------------------------------------

template <class Model>
void FillBigBuffer(Model& model) {
  model.buffers.emplace_back();
  auto& data = model.buffers.back().data;
  data.resize(size_t(256) << 20);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 131 >> 3);
}

template <class Model, int kCount>
void FillNodes(Model& model) {
  model.buffers.emplace_back();
  model.buffers[0].data.assign(36, 0);
  model.bufferViews.emplace_back();
  model.bufferViews[0].buffer = 0;
  model.bufferViews[0].byteLength = 36;
  model.accessors.emplace_back();
  model.accessors[0].bufferView = 0;
  model.accessors[0].componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  model.accessors[0].count = 3;
  model.accessors[0].type = TINYGLTF_TYPE_VEC3;
  model.scenes.emplace_back();
  model.nodes.resize(kCount);
  model.meshes.resize(kCount);
  for (int i = 0; i < kCount; ++i) {
    model.nodes[i].name = "node " + std::to_string(i);
    model.nodes[i].mesh = i;
    model.nodes[i].translation = {double(i), 0, 0};
    model.meshes[i].name = "mesh " + std::to_string(i);
    model.meshes[i].primitives.emplace_back();
    model.meshes[i].primitives[0].attributes["POSITION"] = 0;
    model.scenes[0].nodes.push_back(i);
  }
}

// What makes a written file durable: syncing it, then the folder that names it.
void Sync(const std::string& file, const std::string& folder) {
  for (const auto& [path, flags] : {std::pair{file, O_RDONLY}, std::pair{folder, O_RDONLY | O_DIRECTORY}}) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string Folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ovra-save-bench-XXXXXX").string();
  return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// The floor: the file's bytes, already in memory, written with plain write
// calls of 4 MiB each into a file opened as the library opens its file.
void WritePlainly(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  constexpr size_t kPiece = size_t(4) << 20;
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, std::min(kPiece, bytes.size() - done));
    if (wrote <= 0) break;
    done += size_t(wrote);
  }
  ::close(fd);
}

struct Totals {
  double seconds = 0;
  double syncSeconds = 0;  // syncing afterwards, for the writers that do not
  double peakBytes = 0;
  void Add(const Measured& run) {
    seconds += run.seconds;
    peakBytes = std::max(peakBytes, run.peakBytes);
  }
};

// With `replace`, each write replaces the file of the previous one, as saving
// over an existing file does; otherwise the target is removed first, untimed.
void SaveSideBySide(benchmark::State& state, void (*fillModule)(ovraglTF::Model&),
                    void (*fillLibrary)(tinygltf::Model&), const char* extension, bool replace) {
  const std::string folder = Folder();
  const std::string path = folder + "/model" + extension;
  const bool binary = std::string(extension) == ".glb";
  auto data = std::make_shared<importData>();
  data->model = std::make_shared<ovraglTF::Model>();
  fillModule(*data->model);
  tinygltf::Model library;
  fillLibrary(library);

  OVRADocument* made = nullptr;
  OVRAGLTFCreateWriteDocument(made);
  auto* document = static_cast<OVRAGLTFDocument*>(made);
  document->SetFileHandle(OVRAFileHandle(new OVRAFile(OVRAFilePath(OVRAString(path.c_str(), "UTF8")))));
  document->SetImportData(data);
  if (document->DoSave() != 0) state.SkipWithError("DoSave failed");
  const std::string fileBytes = ReadFile(path);

  const std::function<void()> writers[] = {
      [&] {
        if (document->DoSave() != 0) state.SkipWithError("DoSave failed");
      },
      [&] {
        tinygltf::TinyGLTF writer;
        writer.WriteGltfSceneToFile(&library, path, /*embedImages=*/true, /*embedBuffers=*/true,
                                    /*prettyPrint=*/true, /*writeBinary=*/binary);
      },
      [&] { WritePlainly(path, fileBytes); }};
  Totals totals[3];
  size_t first = 0;
  for (auto _ : state) {
    // Rotating the order keeps the allocator's and the file system's
    // leftovers from favouring any side.
    Measured module{};
    for (size_t k = 0; k < 3; ++k) {
      const size_t which = (first + k) % 3;
      if (!replace) std::filesystem::remove(path);
      const Measured run = Measure(writers[which]);
      totals[which].Add(run);
      if (which == 0) module = run;
      else totals[which].syncSeconds += Measure([&] { Sync(path, folder); }).seconds;
    }
    first = (first + 1) % 3;
    state.SetIterationTime(module.seconds);
  }
  const double runs = double(state.iterations());
  const Totals& mine = totals[0];
  const Totals& theirs = totals[1];
  const Totals& floor = totals[2];
  state.counters["module_ms"] = 1e3 * mine.seconds / runs;
  state.counters["library_ms"] = 1e3 * theirs.seconds / runs;
  state.counters["floor_ms"] = 1e3 * floor.seconds / runs;
  state.counters["library_synced_ms"] = 1e3 * (theirs.seconds + theirs.syncSeconds) / runs;
  state.counters["floor_synced_ms"] = 1e3 * (floor.seconds + floor.syncSeconds) / runs;
  state.counters["time_ratio"] = mine.seconds / theirs.seconds;
  state.counters["durable_ratio"] = mine.seconds / (theirs.seconds + theirs.syncSeconds);
  state.counters["to_floor"] = mine.seconds / floor.seconds;
  state.counters["to_durable_floor"] = mine.seconds / (floor.seconds + floor.syncSeconds);
  state.counters["module_peak_MiB"] = mine.peakBytes / (1 << 20);
  state.counters["library_peak_MiB"] = theirs.peakBytes / (1 << 20);
  state.counters["peak_ratio"] = mine.peakBytes / theirs.peakBytes;
  state.counters["module_peak_per_file_B"] = mine.peakBytes / double(fileBytes.size());
  state.counters["file_MiB"] = double(fileBytes.size()) / (1 << 20);
  document->LowerReference();
  std::filesystem::remove_all(folder);
}

void BigBuffer(benchmark::State& state, const char* extension, bool replace) {
  SaveSideBySide(state, FillBigBuffer<ovraglTF::Model>, FillBigBuffer<tinygltf::Model>, extension, replace);
}
void ManyNodes(benchmark::State& state, const char* extension, bool replace) {
  SaveSideBySide(state, FillNodes<ovraglTF::Model, 100000>, FillNodes<tinygltf::Model, 100000>, extension, replace);
}
void MillionNodes(benchmark::State& state, const char* extension, bool replace) {
  SaveSideBySide(state, FillNodes<ovraglTF::Model, 1000000>, FillNodes<tinygltf::Model, 1000000>, extension, replace);
}

}  // namespace

#define OVRA_SAVE_BENCH(name, label, extension, replace) \
  BENCHMARK_CAPTURE(name, label, extension, replace)       \
      ->Iterations(6)                                      \
      ->UseManualTime()                                    \
      ->Unit(benchmark::kMillisecond)
OVRA_SAVE_BENCH(BigBuffer, gltf_new, ".gltf", false);
OVRA_SAVE_BENCH(BigBuffer, gltf_replace, ".gltf", true);
OVRA_SAVE_BENCH(BigBuffer, glb_new, ".glb", false);
OVRA_SAVE_BENCH(BigBuffer, glb_replace, ".glb", true);
OVRA_SAVE_BENCH(ManyNodes, gltf_new, ".gltf", false);
OVRA_SAVE_BENCH(ManyNodes, gltf_replace, ".gltf", true);
OVRA_SAVE_BENCH(ManyNodes, glb_new, ".glb", false);
OVRA_SAVE_BENCH(ManyNodes, glb_replace, ".glb", true);
OVRA_SAVE_BENCH(MillionNodes, gltf_new, ".gltf", false);
OVRA_SAVE_BENCH(MillionNodes, glb_new, ".glb", false);
