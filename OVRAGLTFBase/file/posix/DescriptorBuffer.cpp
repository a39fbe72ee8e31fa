#include "DescriptorBuffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ovra::file {

DescriptorBuffer::DescriptorBuffer(int fd, size_t capacity)
    : m_fd(fd), m_capacity(capacity), m_buffer(new char[capacity]) {
  setp(m_buffer.get(), m_buffer.get() + m_capacity);
}

namespace {

// The file's data is handed to the disk in pieces of this size as they are
// written, so that the sync before the file is named waits for the last few
// only, instead of for the whole file after it.
constexpr size_t kWritebackBytes = size_t(8) << 20;

}  // namespace

bool DescriptorBuffer::WriteAll(const char* data, size_t count) {
  while (count > 0 && m_error == 0) {
    const ssize_t done = ::write(m_fd, data, std::min(count, kWritebackBytes));
    if (done < 0) {
      if (errno != EINTR) m_error = errno;
      continue;
    }
    // A regular file that takes no byte is full.
    if (done == 0) m_error = ENOSPC;
    data += done;
    count -= size_t(done);
    m_written += uint64_t(done);
    StartWriteback();
  }
  return m_error == 0;
}

// Only a hint: a pipe or device refuses it, and the sync does the rest anyway.
void DescriptorBuffer::StartWriteback() {
  if (m_written < m_writebackFrom + kWritebackBytes) return;
  ::sync_file_range(m_fd, off_t(m_writebackFrom), off_t(m_written - m_writebackFrom), SYNC_FILE_RANGE_WRITE);
  m_writebackFrom = m_written;
}

bool DescriptorBuffer::Drain() {
  const bool written = WriteAll(pbase(), size_t(pptr() - pbase()));
  setp(m_buffer.get(), m_buffer.get() + m_capacity);
  return written;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize DescriptorBuffer::xsputn(const char* data, std::streamsize count) {
  if (m_error != 0 || count <= 0) return 0;
  const size_t size = size_t(count);
  const size_t room = size_t(epptr() - pptr());
  if (size <= room) {
    std::memcpy(pptr(), data, size);
    pbump(int(size));
    return count;
  }
  // Large pieces (a buffer's bytes) go straight to the file, uncopied.
  if (!Drain()) return 0;
  if (size >= m_capacity) return WriteAll(data, size) ? count : 0;
  std::memcpy(pptr(), data, size);
  pbump(int(size));
  return count;
}

int DescriptorBuffer::sync() { return Drain() ? 0 : -1; }

DescriptorBuffer::pos_type DescriptorBuffer::seekoff(off_type offset, std::ios_base::seekdir way,
                                                     std::ios_base::openmode which) {
  if (offset != 0 || way != std::ios_base::cur || !(which & std::ios_base::out) || m_error != 0)
    return pos_type(off_type(-1));
  return pos_type(off_type(m_written + uint64_t(pptr() - pbase())));
}

DescriptorBuffer::pos_type DescriptorBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
  const off_type offset = off_type(position);
  struct stat status {};
  if (!(which & std::ios_base::out) || offset < 0 || ::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      !Drain() || ::lseek(m_fd, off_t(offset), SEEK_SET) != off_t(offset))
    return pos_type(off_type(-1));
  m_written = m_writebackFrom = uint64_t(offset);
  return position;
}

}  // namespace ovra::file
