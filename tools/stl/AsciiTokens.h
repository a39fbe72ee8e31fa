// The tokens of an ASCII STL: whitespace-separated words read from large
// blocks of the input, each knowing the line it stands on.
#pragma once
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "StlReader.h"

namespace ovra::stl {

class AsciiTokens {
public:
  AsciiTokens(std::istream& in, uint64_t size, const Progress& progress);

  // The next token, valid until the next call; false at the end of the input.
  bool Next(std::string_view& token);
  // True, having moved behind it, when the next token is `keyword` (given in
  // lower case, matched in any case); otherwise nothing is consumed.
  bool NextIs(std::string_view keyword);
  // The next token read as a float, correctly rounded; `token` holds its text.
  enum class Number { kRead, kOutOfRange, kBroken, kEnd };
  Number NextNumber(float& value, std::string_view& token);
  // The rest of the current line without surrounding whitespace (a solid's
  // name), consumed with its line break.
  std::string RestOfLine();
  // The line of the last token read, for error messages.
  std::string Place() const { return "line " + std::to_string(m_tokenLine); }

private:
  // Moves the unread bytes to the front and reads more behind them; false
  // when the input has no more.
  bool Fill();
  // Moves to the next word; false at the end of the input.
  bool SkipBlanks();
  const char* WordEnd(const char* at);
  // Makes the word from the current position to `last` the token and moves
  // behind it; false, having read more, when the word may go on.
  bool Take(const char* last, std::string_view& token);
  // Bytes the buffer holds for data; one more behind them is always a line
  // break, which ends every scan without a bounds check.
  size_t Capacity() const { return m_buffer.size() - 1; }

  std::istream& m_in;
  const uint64_t m_size;
  const Progress& m_progress;
  std::vector<char> m_buffer;
  size_t m_pos = 0;
  size_t m_end = 0;
  bool m_eof = false;
  uint64_t m_read = 0;
  uint64_t m_line = 1;
  uint64_t m_tokenLine = 1;
};

}  // namespace ovra::stl
