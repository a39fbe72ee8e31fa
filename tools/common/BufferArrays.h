// Arrays appended to a buffer's bytes and described by views and accessors
// through the utilities: how every reader of the tool lays out its meshes.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "OVRAGLTFUtilities.h"

namespace ovra::tool {

// Where one array lies in a buffer.
struct BufferRun {
  size_t offset = 0;
  size_t length = 0;
};

// Appends `count` values at the next 4-byte boundary, where every view starts.
template <typename T>
BufferRun AppendAligned(std::vector<unsigned char>& bytes, const T* values, size_t count) {
  bytes.resize((bytes.size() + 3) / 4 * 4);
  const BufferRun run = {bytes.size(), count * sizeof(T)};
  const auto* begin = reinterpret_cast<const unsigned char*>(values);
  bytes.insert(bytes.end(), begin, begin + run.length);
  return run;
}

// Whether indices of `vertices` vertices fit 16 bits: 65535 is the primitive
// restart value, which no index may take.
constexpr bool FitsShortIndices(size_t vertices) { return vertices <= std::numeric_limits<uint16_t>::max(); }

// The exact bounds of `count` positions `stride` floats apart, for the
// position accessor's min and max.
inline void PositionBounds(const float* xyz, size_t count, size_t stride, std::vector<double>& min,
                           std::vector<double>& max) {
  min.assign(3, std::numeric_limits<double>::infinity());
  max.assign(3, -std::numeric_limits<double>::infinity());
  for (size_t i = 0; i < count; ++i) {
    for (size_t c = 0; c < 3; ++c) {
      min[c] = std::min(min[c], double(xyz[i * stride + c]));
      max[c] = std::max(max[c], double(xyz[i * stride + c]));
    }
  }
}

inline int AddView(std::shared_ptr<importData>& data, int buffer, const BufferRun& run, int target,
                   size_t stride = 0) {
  ovraglTF::BufferView view;
  view.buffer = buffer;
  view.byteOffset = run.offset;
  view.byteLength = run.length;
  view.byteStride = stride;
  view.target = target;
  return OVRAGLTFUtilities::Add(data, view);
}

inline int AddAccessor(std::shared_ptr<importData>& data, int view, size_t offset, int componentType, int type,
                       size_t count, std::vector<double> min = {}, std::vector<double> max = {},
                       bool normalized = false) {
  ovraglTF::Accessor accessor;
  accessor.bufferView = view;
  accessor.byteOffset = offset;
  accessor.componentType = componentType;
  accessor.normalized = normalized;
  accessor.type = type;
  accessor.count = count;
  accessor.minValues = std::move(min);
  accessor.maxValues = std::move(max);
  return OVRAGLTFUtilities::Add(data, accessor);
}

}  // namespace ovra::tool
