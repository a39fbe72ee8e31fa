// A file descriptor with exactly one owner, closed once by it and never again:
// in a host saving on several threads, a number closed twice may by then be
// another thread's file.
#pragma once
#include <unistd.h>

#include <utility>

#include "file/KeepErrno.h"

namespace ovra::file {

class Descriptor {
public:
  Descriptor() = default;
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(Descriptor&& other) noexcept : m_fd(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return m_fd; }
  bool IsOpen() const { return m_fd >= 0; }
  int Release() { return std::exchange(m_fd, -1); }

  // Closes what it holds and takes `fd`. errno stays as it was: it tells the
  // caller why a save failed, and closing on the way out must not change it.
  void Reset(int fd = -1) {
    if (m_fd >= 0) {
      const KeepErrno keep;
      ::close(m_fd);
    }
    m_fd = fd;
  }
  // Closes now, for the caller that needs close's own verdict (a write error
  // that some file systems report only there).
  bool Close() {
    if (m_fd < 0) return true;
    return ::close(Release()) == 0;
  }

private:
  int m_fd = -1;
};

}  // namespace ovra::file
