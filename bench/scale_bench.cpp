// Saving at scale: a model of 10^6 nodes and one of 1 GiB of buffer data, in
// both forms. Besides the time, each case reports the peak memory of the save
// (resident set above the built model) and of model plus save, each per
// payload byte: the buffer bytes, or for the node model the bytes of the file.
// Run it alone: the process's peak resident set is reset before each save.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "OVRADocument.h"
#include "OVRAFile.h"
#include "OVRAGLTFDocument.h"
#include "OVRAGLTFEntryPoints.h"
#include "OVRAGLTFUtilities.h"

namespace {

namespace fs = std::filesystem;

// Kibibytes of a line of /proc/self/status such as "VmHWM:".
double StatusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size()) * 1024.0;
  return 0;
}

// Makes the peak resident set start again from the current one.
bool ResetPeak() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

std::shared_ptr<importData> NewImportData() {
  auto data = std::make_shared<importData>();
  data->model = std::make_shared<ovraglTF::Model>();
  data->model->scenes.emplace_back();
  return data;
}

// 10^6 named nodes with a matrix each, 1000 under each of 1000 groups.
std::shared_ptr<importData> NodeModel() {
  std::shared_ptr<importData> data = NewImportData();
  ovraglTF::Node root;
  root.name = "assembly";
  const int rootIndex = OVRAGLTFUtilities::Add(data, root, -1);
  const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 12.5f, -3.25f, 7, 1};
  for (int group = 0; group < 1000; ++group) {
    ovraglTF::Node groupNode;
    groupNode.name = "group " + std::to_string(group);
    const int groupIndex = OVRAGLTFUtilities::Add(data, groupNode, rootIndex);
    for (int part = 0; part < (group == 0 ? 998 : 999); ++part) {
      ovraglTF::Node node;
      node.name = "part " + std::to_string(part);
      OVRAGLTFUtilities::Add(data, matrix, OVRAGLTFUtilities::Add(data, node, groupIndex));
    }
  }
  return data;
}

std::shared_ptr<importData> BufferModel() {
  std::shared_ptr<importData> data = NewImportData();
  ovraglTF::Buffer buffer;
  buffer.data.resize(size_t{1} << 30);
  for (size_t i = 0; i < buffer.data.size(); i += 4096) buffer.data[i] = static_cast<unsigned char>(i >> 12);
  OVRAGLTFUtilities::Add(data, buffer);
  ovraglTF::Node node;
  node.name = "plate";
  OVRAGLTFUtilities::Add(data, node, -1);
  return data;
}

fs::path Target(const char* extension) {
  const char* dir = std::getenv("OVRA_BENCH_DIR");
  return fs::path(dir ? dir : fs::temp_directory_path().string()) /
         ("ovra-scale-" + std::to_string(::getpid()) + extension);
}

// Builds the model, then saves it once per iteration through a host document.
void Save(benchmark::State& state, std::shared_ptr<importData> (*build)(), const char* extension,
          bool payloadIsFile) {
  const double before = StatusBytes("VmRSS:");
  std::shared_ptr<importData> data = build();
  const double withModel = StatusBytes("VmRSS:");
  const fs::path target = Target(extension);
  OVRADocument* made = nullptr;
  if (OVRAGLTFCreateWriteDocument(made) != 0 || !made) state.SkipWithError("no document");
  auto* document = dynamic_cast<OVRAGLTFDocument*>(made);
  document->SetFileHandle(OVRAFileHandle(new OVRAFile(OVRAFilePath(OVRAString(target.string().c_str(), "UTF8")))));
  document->SetImportData(data);
  if (!ResetPeak()) state.SkipWithError("cannot reset the peak resident set");

  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (document->DoSave() != 0) state.SkipWithError("save failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double peak = StatusBytes("VmHWM:");
  const double fileBytes = static_cast<double>(fs::file_size(target));
  const double payload = payloadIsFile ? fileBytes : static_cast<double>(size_t{1} << 30);
  state.counters["payload_MiB"] = payload / (1 << 20);
  state.counters["file_MiB"] = fileBytes / (1 << 20);
  state.counters["ns_per_B"] = seconds * 1e9 / static_cast<double>(state.iterations()) / payload;
  state.counters["model_B_per_B"] = (withModel - before) / payload;
  state.counters["save_peak_B_per_B"] = (peak - withModel) / payload;
  state.counters["total_peak_B_per_B"] = (peak - before) / payload;
  state.counters["total_peak_MiB"] = (peak - before) / (1 << 20);
  document->LowerReference();
  fs::remove(target);
}

void NodesJson(benchmark::State& state) { Save(state, NodeModel, ".gltf", true); }
void NodesGlb(benchmark::State& state) { Save(state, NodeModel, ".glb", true); }
void BufferJson(benchmark::State& state) { Save(state, BufferModel, ".gltf", false); }
void BufferGlb(benchmark::State& state) { Save(state, BufferModel, ".glb", false); }

}  // namespace

BENCHMARK(NodesJson)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(NodesGlb)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BufferJson)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BufferGlb)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
