// The stream a save writes into, over the buffer of the file it is open on.
#pragma once
#include <cstdint>
#include <memory>
#include <ostream>

#include "WriteBuffer.h"

namespace ovra::file {

// Writes nothing until a buffer is attached; then what the stream is given
// goes through that buffer to its file.
class FileStream {
public:
  FileStream() : m_stream(nullptr) {}
  ~FileStream() { m_stream.rdbuf(nullptr); }
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  void Attach(std::unique_ptr<WriteBuffer> buffer) {
    m_buffer = std::move(buffer);
    m_stream.rdbuf(m_buffer.get());
  }
  bool IsAttached() const { return m_buffer != nullptr; }
  std::ostream& Stream() { return m_stream; }

  // Hands what the buffer holds to the file; false when the stream went bad
  // or a write failed, now or before.
  bool Flush() {
    m_stream.flush();
    return m_stream.good() && m_buffer->Error() == 0;
  }
  // 0, or the errno of the first write that failed.
  int Error() const { return m_buffer ? m_buffer->Error() : 0; }
  // Where the bytes that reached the file end in it.
  uint64_t Written() const { return m_buffer->Written(); }

private:
  std::unique_ptr<WriteBuffer> m_buffer;
  std::ostream m_stream;
};

}  // namespace ovra::file
