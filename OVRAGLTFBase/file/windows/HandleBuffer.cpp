#include "HandleBuffer.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "Errors.h"

namespace ovra::file {
namespace {

// WriteFile takes a 32-bit count.
constexpr size_t kMaxWrite = size_t(64) << 20;

}  // namespace

size_t HandleBuffer::WriteSome(const char* data, size_t count, int& error) {
  DWORD done = 0;
  if (!::WriteFile(m_handle, data, DWORD(std::min(count, kMaxWrite)), &done, nullptr)) {
    error = ErrnoOf(::GetLastError());
    if (error == 0) error = EIO;
    return 0;
  }
  // A file that takes no byte is full.
  if (done == 0) error = ErrnoOf(ERROR_DISK_FULL);
  return done;
}

// SetFilePointerEx itself refuses a handle that cannot seek.
bool HandleBuffer::MoveTo(uint64_t offset) {
  LARGE_INTEGER distance{};
  distance.QuadPart = LONGLONG(offset);
  return ::SetFilePointerEx(m_handle, distance, nullptr, FILE_BEGIN) != 0;
}

}  // namespace ovra::file
