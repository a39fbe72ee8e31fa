// DoSave against the glTF library's own file writer on an equal model: one
// 256 MiB buffer, and 10^5 nodes with a mesh each, in both forms. Each
// iteration writes the same file both ways; the reported time is DoSave's,
// the counters give both times, both heap peaks and their ratios.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>

#include "OVRAGLTFDocument.h"
#include "OVRAGLTFEntryPoints.h"
#include "OVRAGLTFImportData.h"

// The program's own copy of the library, for the direct call; the module's is hidden.
#define TINYGLTF_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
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

std::string Folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ovra-save-bench-XXXXXX").string();
  return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// With `replace`, each write replaces the file of the previous one, as saving
// over an existing file does; otherwise the target is removed first, untimed.
void SaveBoth(benchmark::State& state, void (*fillModule)(ovraglTF::Model&),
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

  Measured module{}, direct{};
  const auto saveWithModule = [&] {
    if (!replace) std::filesystem::remove(path);
    return Measure([&] {
      if (document->DoSave() != 0) state.SkipWithError("DoSave failed");
    });
  };
  const auto saveWithLibrary = [&] {
    if (!replace) std::filesystem::remove(path);
    return Measure([&] {
      tinygltf::TinyGLTF writer;
      writer.WriteGltfSceneToFile(&library, path, /*embedImages=*/true, /*embedBuffers=*/true,
                                  /*prettyPrint=*/true, /*writeBinary=*/binary);
    });
  };
  bool moduleFirst = true;
  for (auto _ : state) {
    // Alternating the order keeps the allocator's and the file system's
    // leftovers from favouring either side.
    Measured m{}, d{};
    if (moduleFirst) {
      m = saveWithModule();
      d = saveWithLibrary();
    } else {
      d = saveWithLibrary();
      m = saveWithModule();
    }
    moduleFirst = !moduleFirst;
    state.SetIterationTime(m.seconds);
    module.seconds += m.seconds;
    direct.seconds += d.seconds;
    module.peakBytes = std::max(module.peakBytes, m.peakBytes);
    direct.peakBytes = std::max(direct.peakBytes, d.peakBytes);
  }
  const double runs = double(state.iterations());
  state.counters["module_ms"] = 1e3 * module.seconds / runs;
  state.counters["library_ms"] = 1e3 * direct.seconds / runs;
  state.counters["time_ratio"] = module.seconds / direct.seconds;
  state.counters["module_peak_MiB"] = module.peakBytes / (1 << 20);
  state.counters["library_peak_MiB"] = direct.peakBytes / (1 << 20);
  state.counters["peak_ratio"] = module.peakBytes / direct.peakBytes;
  document->LowerReference();
  std::filesystem::remove_all(folder);
}

void BigBuffer(benchmark::State& state, const char* extension, bool replace) {
  SaveBoth(state, FillBigBuffer<ovraglTF::Model>, FillBigBuffer<tinygltf::Model>, extension, replace);
}
void ManyNodes(benchmark::State& state, const char* extension, bool replace) {
  SaveBoth(state, FillNodes<ovraglTF::Model, 100000>, FillNodes<tinygltf::Model, 100000>, extension, replace);
}
void MillionNodes(benchmark::State& state, const char* extension, bool replace) {
  SaveBoth(state, FillNodes<ovraglTF::Model, 1000000>, FillNodes<tinygltf::Model, 1000000>, extension, replace);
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
