#include "HandleBuffer.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace ovra::file {
namespace {

// WriteFile takes a 32-bit count.
constexpr size_t kMaxWrite = size_t(64) << 20;

}  // namespace

HandleBuffer::HandleBuffer(void* handle, size_t capacity)
    : m_handle(handle), m_capacity(capacity), m_buffer(new char[capacity]) {
  setp(m_buffer.get(), m_buffer.get() + m_capacity);
}

bool HandleBuffer::WriteAll(const char* data, size_t count) {
  while (count > 0 && m_error == 0) {
    DWORD done = 0;
    if (!::WriteFile(m_handle, data, DWORD(std::min(count, kMaxWrite)), &done, nullptr)) {
      m_error = ::GetLastError();
      break;
    }
    // A file that takes no byte is full.
    if (done == 0) m_error = ERROR_DISK_FULL;
    data += done;
    count -= done;
    m_written += done;
  }
  return m_error == 0;
}

bool HandleBuffer::Drain() {
  const bool written = WriteAll(pbase(), size_t(pptr() - pbase()));
  setp(m_buffer.get(), m_buffer.get() + m_capacity);
  return written;
}

HandleBuffer::int_type HandleBuffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize HandleBuffer::xsputn(const char* data, std::streamsize count) {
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

int HandleBuffer::sync() { return Drain() ? 0 : -1; }

HandleBuffer::pos_type HandleBuffer::seekoff(off_type offset, std::ios_base::seekdir way,
                                             std::ios_base::openmode which) {
  if (offset != 0 || way != std::ios_base::cur || !(which & std::ios_base::out) || m_error != 0)
    return pos_type(off_type(-1));
  return pos_type(off_type(m_written + uint64_t(pptr() - pbase())));
}

HandleBuffer::pos_type HandleBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
  const off_type offset = off_type(position);
  LARGE_INTEGER distance{};
  distance.QuadPart = offset;
  if (!(which & std::ios_base::out) || offset < 0 || !Drain() ||
      !::SetFilePointerEx(m_handle, distance, nullptr, FILE_BEGIN))
    return pos_type(off_type(-1));
  m_written = uint64_t(offset);
  return position;
}

}  // namespace ovra::file
