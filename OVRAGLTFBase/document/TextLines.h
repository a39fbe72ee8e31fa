// Text written with the platform's line ends.
#pragma once
#include <streambuf>

namespace ovra::document {

// Whether text files of this platform end their lines with CR LF.
#if defined(_WIN32)
constexpr bool kCrLfLineEnds = true;
#else
constexpr bool kCrLfLineEnds = false;
#endif

// Passes what it is given on to `target`, each LF as CR LF: what a text-mode
// stream does on a platform whose lines end so. It holds nothing itself, so
// there is nothing to flush, and a write the target refuses fails here too.
// Does not own the target.
class CrLfBuffer : public std::streambuf {
public:
  explicit CrLfBuffer(std::streambuf* target) : m_target(target) {}

protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override { return m_target->pubsync(); }

private:
  std::streambuf* m_target;
};

}  // namespace ovra::document
