/*
 * Puts a CR before each LF on the way to the target, for single characters in overflow and for
 * blocks in xsputn.
 */
#include "Writer.h"

#include <cstring>

namespace ovra::writer {

CrLfBuffer::int_type CrLfBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  if (ch == '\n') return m_target->sputn("\r\n", 2) == 2 ? c : traits_type::eof();
  return traits_type::eq_int_type(m_target->sputc(ch), traits_type::eof()) ? traits_type::eof() : c;
}

// Runs without a line end (a payload's base64 text) go on in one piece.
std::streamsize CrLfBuffer::xsputn(const char* data, std::streamsize count) {
  // Counts bytes taken from data, not bytes sent: "a\nb" sends four and returns 3. An LF counts
  // only once both its bytes are through.
  std::streamsize done = 0;
  while (done < count) {
    const void* lf = std::memchr(data + done, '\n', size_t(count - done));
    const std::streamsize run = lf ? static_cast<const char*>(lf) - (data + done) : count - done;
    if (run > 0 && m_target->sputn(data + done, run) != run) return done;
    done += run;
    if (!lf) break;
    if (m_target->sputn("\r\n", 2) != 2) return done;
    ++done;
  }
  return done;
}

}  // namespace ovra::writer
