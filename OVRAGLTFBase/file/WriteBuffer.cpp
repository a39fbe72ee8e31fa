/*
 * Gathers stream output in one block and passes it to WriteSome when the block runs full, on sync
 * and before a seek. Drain empties the block through WriteAll, which stops for good once m_error
 * is set. m_written follows the file position, so a seek moves it too.
 */
#include "WriteBuffer.h"

#include <cstring>

namespace ovra::file {

WriteBuffer::WriteBuffer(size_t capacity) : m_capacity(capacity), m_buffer(new char[capacity]) {
  setp(m_buffer.get(), m_buffer.get() + m_capacity);
}

bool WriteBuffer::WriteAll(const char* data, size_t count) {
  while (count > 0 && m_error == 0) {
    const size_t done = WriteSome(data, count, m_error);
    data += done;
    count -= done;
    m_written += done;
  }
  return m_error == 0;
}

bool WriteBuffer::Drain() {
  const bool written = WriteAll(pbase(), size_t(pptr() - pbase()));
  // Emptied even after a failure: the unwritten bytes are dropped, and m_error keeps later writes
  // from succeeding.
  setp(m_buffer.get(), m_buffer.get() + m_capacity);
  return written;
}

WriteBuffer::int_type WriteBuffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  // Called with eof, there is no character to store, and success must return something other than
  // eof.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize WriteBuffer::xsputn(const char* data, std::streamsize count) {
  if (m_error != 0 || count <= 0) return 0;
  const size_t size = size_t(count);
  if (size > size_t(epptr() - pptr())) {
    // Large pieces (a buffer's bytes) go straight to the file, uncopied.
    if (!Drain()) return 0;
    if (size >= m_capacity) return WriteAll(data, size) ? count : 0;
  }
  std::memcpy(pptr(), data, size);
  pbump(int(size));
  return count;
}

int WriteBuffer::sync() { return Drain() ? 0 : -1; }

WriteBuffer::pos_type WriteBuffer::seekoff(off_type offset, std::ios_base::seekdir way,
                                           std::ios_base::openmode which) {
  if (offset != 0 || way != std::ios_base::cur || !(which & std::ios_base::out) || m_error != 0)
    return pos_type(off_type(-1));
  // With 100 bytes written and 20 still buffered, the position told is 120.
  return pos_type(off_type(m_written + uint64_t(pptr() - pbase())));
}

WriteBuffer::pos_type WriteBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
  const off_type offset = off_type(position);
  // Drained before the move, since the buffered bytes belong at the old position.
  if (!(which & std::ios_base::out) || offset < 0 || !IsSeekable() || !Drain() || !MoveTo(uint64_t(offset)))
    return pos_type(off_type(-1));
  m_written = uint64_t(offset);
  return position;
}

}  // namespace ovra::file
