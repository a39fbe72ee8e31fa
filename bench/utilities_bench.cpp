// Model building: Add of a buffer against its payload size, Add of nodes and Clone against the node count.
#include <benchmark/benchmark.h>

#include <memory>

#include "OVRAGLTFUtilities.h"

namespace {

using U = OVRAGLTFUtilities;

std::shared_ptr<importData> NewImportData() {
  auto data = std::make_shared<importData>();
  data->model = std::make_shared<ovraglTF::Model>();
  data->model->scenes.emplace_back();
  return data;
}

// Appends `count` nodes as a tree of fan-out 8 whose root goes under `parent`
// (-1: a scene root). Returns the tree's root.
int AddTree(std::shared_ptr<importData>& data, int parent, int count) {
  const int root = data->nodeCount;
  for (int i = 0; i < count; ++i) {
    ovraglTF::Node node;
    node.mesh = i;
    U::Add(data, node, i == 0 ? parent : root + (i - 1) / 8);
  }
  return root;
}

// Each iteration hands the payload over and takes it back, both moves: the time
// must not grow with the payload.
void AddBuffer(benchmark::State& state) {
  auto data = NewImportData();
  ovraglTF::Buffer buffer;
  buffer.data.assign(static_cast<std::size_t>(state.range(0)), 0x5A);
  for (auto _ : state) {
    benchmark::DoNotOptimize(U::Add(data, buffer));
    buffer.data = std::move(data->model->buffers.back().data);
    data->model->buffers.pop_back();
    --data->bufferCount;
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AddBuffer)->Arg(1 << 10)->Arg(256 << 20);

void AddNodes(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto data = NewImportData();
    benchmark::DoNotOptimize(AddTree(data, -1, count));
    state.PauseTiming();
    data.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetComplexityN(count);
}
BENCHMARK(AddNodes)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void Clone(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto data = NewImportData();
    const int parent = AddTree(data, -1, 1);
    const int source = AddTree(data, parent, count);
    ovraglTF::Node node;
    state.ResumeTiming();
    benchmark::DoNotOptimize(U::Clone(data, node, source, parent));
    state.PauseTiming();
    data.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetComplexityN(count);
}
BENCHMARK(Clone)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
