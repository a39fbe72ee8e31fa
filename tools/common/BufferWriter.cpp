#include "BufferWriter.h"

#include "BufferArrays.h"
#include "OVRAGLTFUtilities.h"

namespace ovra::tool {

int BufferWriter::View(const void* bytes, size_t size, int target, size_t stride) {
  // The buffer goes into the model through the utilities once it is whole;
  // an Add returns the count on entry, which is its index now.
  if (m_buffer < 0) m_buffer = m_data->model ? static_cast<int>(m_data->model->buffers.size()) : -1;
  const BufferRun run = AppendAligned(m_bytes, static_cast<const unsigned char*>(bytes), size);
  return AddView(m_data, m_buffer, run, target, stride);
}

int BufferWriter::Indices(const std::vector<uint32_t>& indices, size_t vertices) {
  constexpr int kTarget = TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER;
  if (FitsShortIndices(vertices)) {
    const std::vector<uint16_t> narrow(indices.begin(), indices.end());
    const int view = View(narrow.data(), narrow.size() * sizeof(uint16_t), kTarget);
    return AddAccessor(m_data, view, 0, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, narrow.size());
  }
  const int view = View(indices.data(), indices.size() * sizeof(uint32_t), kTarget);
  return AddAccessor(m_data, view, 0, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, indices.size());
}

void BufferWriter::Finish() {
  if (m_buffer < 0) return;
  ovraglTF::Buffer buffer;
  buffer.data = std::move(m_bytes);
  OVRAGLTFUtilities::Add(m_data, buffer);
  m_bytes.clear();
  m_buffer = -1;
}

}  // namespace ovra::tool
