#include "DescriptorBuffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ovra::file {
namespace {

// The file's data is handed to the disk in pieces of this size as they are
// written, so that the sync before the file is named waits for the last few
// only, instead of for the whole file after it.
constexpr size_t kWritebackBytes = size_t(8) << 20;

}  // namespace

size_t DescriptorBuffer::WriteSome(const char* data, size_t count, int& error) {
  ssize_t done = 0;
  do done = ::write(m_fd, data, std::min(count, kWritebackBytes));
  while (done < 0 && errno == EINTR);
  if (done <= 0) {
    // A regular file that takes no byte is full.
    error = done == 0 ? ENOSPC : errno;
    return 0;
  }
  StartWriteback(Written() + uint64_t(done));
  return size_t(done);
}

// Only a hint: a pipe or device refuses it, and the sync does the rest anyway.
void DescriptorBuffer::StartWriteback(uint64_t end) {
  if (end < m_writebackFrom + kWritebackBytes) return;
  ::sync_file_range(m_fd, off_t(m_writebackFrom), off_t(end - m_writebackFrom), SYNC_FILE_RANGE_WRITE);
  m_writebackFrom = end;
}

bool DescriptorBuffer::IsSeekable() const {
  struct stat status {};
  return ::fstat(m_fd, &status) == 0 && S_ISREG(status.st_mode);
}

bool DescriptorBuffer::MoveTo(uint64_t offset) {
  if (::lseek(m_fd, off_t(offset), SEEK_SET) != off_t(offset)) return false;
  m_writebackFrom = offset;
  return true;
}

}  // namespace ovra::file
