// The save's stream buffer over one open Windows file handle.
#pragma once
#include <cstddef>
#include <cstdint>

#include "file/WriteBuffer.h"

namespace ovra::file {

// Hands the buffered bytes to WriteFile on the handle it was given. Does not
// own the handle.
class HandleBuffer : public WriteBuffer {
public:
  explicit HandleBuffer(void* handle) : m_handle(handle) {}

private:
  size_t WriteSome(const char* data, size_t count, int& error) override;
  bool MoveTo(uint64_t offset) override;

  void* m_handle;
};

}  // namespace ovra::file
