// A stream buffer that writes through one open file, on any platform.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <streambuf>

namespace ovra::file {

// Collects output in a large buffer and hands it to the platform's write call
// (posix/DescriptorBuffer, windows/HandleBuffer); large pieces go to the file
// uncopied. The first failing write is latched: every later write fails too,
// so a stream over it goes bad and stays bad. Does not own the file.
class WriteBuffer : public std::streambuf {
public:
  WriteBuffer(const WriteBuffer&) = delete;
  WriteBuffer& operator=(const WriteBuffer&) = delete;

  // 0, or the errno of the write that failed.
  int Error() const { return m_error; }
  // Where the bytes that reached the file end in it.
  uint64_t Written() const { return m_written; }

protected:
  explicit WriteBuffer(size_t capacity = size_t(1) << 20);

  // The platform's part. Writes some of the first `count` (> 0) bytes:
  // the number written, or 0 with `error` set to the errno that tells why.
  virtual size_t WriteSome(const char* data, size_t count, int& error) = 0;
  // Whether the file may go to another position at all; MoveTo goes there.
  virtual bool IsSeekable() const { return true; }
  virtual bool MoveTo(uint64_t offset) = 0;

  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override;
  // Tells the position only (what tellp asks).
  pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode which) override;
  // Goes to a position once the buffer is written, for a writer that
  // completes a header after what follows it.
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
  bool Drain();
  bool WriteAll(const char* data, size_t count);

  size_t m_capacity;
  std::unique_ptr<char[]> m_buffer;
  int m_error = 0;
  uint64_t m_written = 0;
};

}  // namespace ovra::file
