// A stream buffer that writes through one open Windows file handle.
#pragma once
#include <cstdint>
#include <memory>
#include <streambuf>

namespace ovra::file {

// Collects output in a large buffer and hands it to WriteFile on the handle
// it was given. The first failing write is latched: every later write fails
// too, so a stream over it goes bad and stays bad. Does not own the handle.
class HandleBuffer : public std::streambuf {
public:
  explicit HandleBuffer(void* handle, size_t capacity = size_t(1) << 20);
  HandleBuffer(const HandleBuffer&) = delete;
  HandleBuffer& operator=(const HandleBuffer&) = delete;

  // 0, or the Windows error code of the write that failed.
  unsigned long Error() const { return m_error; }

protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override;
  // Tells the position only (what tellp asks).
  pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode which) override;
  // Goes to a position once the buffer is written: a GLB's header is
  // completed after its JSON chunk.
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
  bool Drain();
  bool WriteAll(const char* data, size_t count);

  void* m_handle;
  size_t m_capacity;
  std::unique_ptr<char[]> m_buffer;
  unsigned long m_error = 0;
  uint64_t m_written = 0;  // where the bytes that reached the handle end
};

}  // namespace ovra::file
