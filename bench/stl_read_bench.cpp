// The STL reader on a height field of 10^6 triangles held in memory, in both
// forms, beside copying the same bytes (the anchor): reading's cost as a
// multiple of touching the input once.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "StlReader.h"

namespace {

constexpr int kTriangles = 1000000;

// The wavy surface of bench/stl_convert.sh: quads, every facet with its unit normal.
std::string HeightField(bool ascii) {
  // Two triangles per quad: 500000 quads need 707 columns and, rounded up, 708 rows. That grid
  // holds 500556 quads, so the count of written triangles ends the last row after 151 of them.
  const int cols = int(std::sqrt(kTriangles / 2.0)), rows = (kTriangles / 2 + cols - 1) / cols;
  std::string bytes = ascii ? "solid height-field\n" : std::string(80, ' ');
  const uint32_t count = kTriangles;
  if (!ascii) bytes.append(reinterpret_cast<const char*>(&count), 4);
  auto h = [](float x, float y) { return 0.05f * std::sin(x * 0.3f) * std::cos(y * 0.2f); };
  int written = 0;
  char line[128];
  for (int r = 0; r < rows && written < kTriangles; ++r) {
    for (int c = 0; c < cols && written < kTriangles; ++c) {
      const float p[4][2] = {{float(c), float(r)}, {c + 1.0f, float(r)}, {c + 1.0f, r + 1.0f}, {float(c), r + 1.0f}};
      // Both halves share the diagonal from corner 0 to corner 2 and run counter-clockwise seen
      // from above, so each normal points up.
      for (const auto& t : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
        if (written == kTriangles) break;
        ++written;
        float f[12];
        for (int k = 0; k < 3; ++k) {
          f[3 + 3 * k] = p[t[k]][0];
          f[4 + 3 * k] = p[t[k]][1];
          f[5 + 3 * k] = h(p[t[k]][0], p[t[k]][1]);
        }
        const float a[3] = {f[6] - f[3], f[7] - f[4], f[8] - f[5]}, b[3] = {f[9] - f[3], f[10] - f[4], f[11] - f[5]};
        f[0] = a[1] * b[2] - a[2] * b[1], f[1] = a[2] * b[0] - a[0] * b[2], f[2] = a[0] * b[1] - a[1] * b[0];
        // The cross product's z is 1 for either half, for instance 1 * 1 - 0 * 1 for the first, so
        // the length is at least 1 and the division is defined.
        const float l = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
        for (int i = 0; i < 3; ++i) f[i] /= l;
        if (!ascii) {
          // A binary record is 12 floats, normal first, then a two-byte attribute count of zero:
          // 50 bytes, or 50000084 for the whole input with header and count.
          bytes.append(reinterpret_cast<const char*>(f), sizeof f);
          bytes.append(2, '\0');
          continue;
        }
        std::snprintf(line, sizeof line, "  facet normal %.7e %.7e %.7e\n    outer loop\n", f[0], f[1], f[2]);
        bytes += line;
        for (int k = 0; k < 3; ++k) {
          std::snprintf(line, sizeof line, "      vertex %.7e %.7e %.7e\n", f[3 + 3 * k], f[4 + 3 * k], f[5 + 3 * k]);
          bytes += line;
        }
        bytes += "    endloop\n  endfacet\n";
      }
    }
  }
  if (ascii) bytes += "endsolid height-field\n";
  return bytes;
}

const std::string& Bytes(bool ascii) {
  // Both forms are built on the first call, whichever is asked for, and then kept. Callers fetch
  // them before their timed loop, so generation is not measured.
  static const std::string forms[2] = {HeightField(false), HeightField(true)};
  return forms[ascii];
}

void Copy(benchmark::State& state, bool ascii) {
  const std::string& bytes = Bytes(ascii);
  for (auto _ : state) {
    std::string copy(bytes);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void Read(benchmark::State& state, bool ascii) {
  std::istringstream in(Bytes(ascii), std::ios::binary);
  for (auto _ : state) {
    // Drops the end-of-file or fail flag a previous pass may have left, which would make further
    // extraction fail. It does not move the read position.
    in.clear();
    // A fresh mesh each pass keeps allocating and freeing its storage within the measured time, as
    // Copy does with its string.
    ovra::stl::Mesh mesh;
    ovra::stl::Error error;
    if (!ovra::stl::Read(in, mesh, error)) state.SkipWithError(error.reason.c_str());
    benchmark::DoNotOptimize(mesh.vertices.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Bytes(ascii).size()));
}

BENCHMARK_CAPTURE(Copy, binary, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, binary, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Copy, ascii, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, ascii, true)->Unit(benchmark::kMillisecond);

}  // namespace
