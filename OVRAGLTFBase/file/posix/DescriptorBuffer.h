// A stream buffer that writes through one open file descriptor.
#pragma once
#include <cstdint>
#include <memory>
#include <streambuf>

namespace ovra::file {

// Collects output in a large buffer and hands it to write(2) on the
// descriptor it was given, never by name. The first failing write is latched:
// every later write fails too, so a stream over it goes bad and stays bad.
// Does not own the descriptor.
class DescriptorBuffer : public std::streambuf {
public:
  explicit DescriptorBuffer(int fd, size_t capacity = size_t(1) << 20);
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

  // 0, or the errno of the write that failed.
  int Error() const { return m_error; }
  // Where the bytes that reached the descriptor end in the file.
  uint64_t Written() const { return m_written; }

protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override;
  // Tells the position only (what tellp asks).
  pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode which) override;
  // Goes to a position of a regular file, once the buffer is written: a GLB's
  // header is completed after its JSON chunk. Devices and pipes refuse.
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
  bool Drain();
  bool WriteAll(const char* data, size_t count);
  void StartWriteback();

  int m_fd;
  size_t m_capacity;
  std::unique_ptr<char[]> m_buffer;
  int m_error = 0;
  uint64_t m_written = 0;
  uint64_t m_writebackFrom = 0;  // where the data not yet handed to the disk begins
};

}  // namespace ovra::file
