// errno kept across the cleanup after a failure.
#pragma once
#include <cerrno>

namespace ovra::file {

// Puts errno back as it was when it goes: the cause of a failed save outlives
// the cleanup after it.
class KeepErrno {
public:
  KeepErrno() : m_saved(errno) {}
  ~KeepErrno() { errno = m_saved; }
  KeepErrno(const KeepErrno&) = delete;
  KeepErrno& operator=(const KeepErrno&) = delete;

private:
  int m_saved;
};

}  // namespace ovra::file
