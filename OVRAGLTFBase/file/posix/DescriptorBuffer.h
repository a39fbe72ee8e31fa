// The save's stream buffer over one open file descriptor.
#pragma once
#include <cstddef>
#include <cstdint>

#include "file/WriteBuffer.h"

namespace ovra::file {

// Hands the buffered bytes to write(2) on the descriptor it was given, never
// by name. Does not own the descriptor.
class DescriptorBuffer : public WriteBuffer {
public:
  explicit DescriptorBuffer(int fd) : m_fd(fd) {}

private:
  size_t WriteSome(const char* data, size_t count, int& error) override;
  // Only a regular file: devices and pipes refuse.
  bool IsSeekable() const override;
  bool MoveTo(uint64_t offset) override;
  void StartWriteback(uint64_t end);

  int m_fd;
  uint64_t m_writebackFrom = 0;  // where the data not yet handed to the disk begins
};

}  // namespace ovra::file
