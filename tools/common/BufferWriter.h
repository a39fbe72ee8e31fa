// One buffer of a model filled array by array, each array a view of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "OVRAGLTFImportData.h"

namespace ovra::tool {

class BufferWriter {
public:
  explicit BufferWriter(std::shared_ptr<importData>& data) : m_data(data) {}

  // A view of `size` bytes copied from `bytes` at the next 4-byte boundary.
  int View(const void* bytes, size_t size, int target, size_t stride = 0);
  // An index accessor with a view of its own: 16-bit where every index of
  // `vertices` vertices fits, else 32-bit.
  int Indices(const std::vector<uint32_t>& indices, size_t vertices);
  // Adds the buffer with every view's bytes to the model; without a view,
  // none, since glTF has no empty buffers. No other buffer may be added to the
  // model between the first view and this call.
  void Finish();

private:
  std::shared_ptr<importData>& m_data;
  int m_buffer = -1;  // the index the buffer will have, from the first view on
  std::vector<unsigned char> m_bytes;
};

}  // namespace ovra::tool
