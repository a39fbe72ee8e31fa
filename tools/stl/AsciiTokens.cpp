#include "AsciiTokens.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace ovra::stl {
namespace {

// Large reads keep the stream's per-call cost out of the loop.
constexpr size_t kBlockBytes = size_t{1} << 20;
// Smaller files get a block of a quarter of their size: no megabyte to clear
// for a small file, and words joined across blocks in every file, not only
// in large ones.
constexpr size_t kSmallestBlock = 16;
// A name longer than this is cut; the rest of its line is still skipped.
constexpr size_t kLongestName = 1024;

enum Kind : unsigned char { kWord, kSpace, kNewline };

constexpr std::array<unsigned char, 256> MakeKinds() {
  std::array<unsigned char, 256> kinds{};
  for (unsigned char c : {' ', '\t', '\r', '\f', '\v'}) kinds[c] = kSpace;
  kinds['\n'] = kNewline;
  return kinds;
}
constexpr std::array<unsigned char, 256> kKinds = MakeKinds();

unsigned char KindOf(char c) { return kKinds[static_cast<unsigned char>(c)]; }

}  // namespace

AsciiTokens::AsciiTokens(std::istream& in, uint64_t size, const Progress& progress)
    : m_in(in), m_size(size), m_progress(progress),
      m_buffer(static_cast<size_t>(std::clamp<uint64_t>(size / 4, kSmallestBlock, kBlockBytes)) + 1, '\n') {}

bool AsciiTokens::SkipBlanks() {
  while (true) {
    const char* at = m_buffer.data() + m_pos;
    const char* const end = m_buffer.data() + m_end;
    while (true) {
      while (*at == ' ') ++at;  // the line break behind the data stops this
      if (at == end || KindOf(*at) == kWord) break;
      m_line += *at++ == '\n';
    }
    m_pos = static_cast<size_t>(at - m_buffer.data());
    if (at < end) return true;
    if (!Fill()) return false;
  }
}

bool AsciiTokens::Take(const char* last, std::string_view& token) {
  const char* const at = m_buffer.data() + m_pos;
  if (last == m_buffer.data() + m_end && !m_eof) {
    Fill();  // the word may go on in the next block
    return false;
  }
  token = std::string_view(at, static_cast<size_t>(last - at));
  m_tokenLine = m_line;
  m_pos = static_cast<size_t>(last - m_buffer.data());
  return true;
}

const char* AsciiTokens::WordEnd(const char* at) {
  while (KindOf(*at) == kWord) ++at;  // the line break behind the data stops this
  return at;
}

bool AsciiTokens::Next(std::string_view& token) {
  while (SkipBlanks()) {
    if (Take(WordEnd(m_buffer.data() + m_pos), token)) return true;
  }
  return false;
}

bool AsciiTokens::NextIs(std::string_view keyword) {
  if (!SkipBlanks()) return false;
  while (m_end - m_pos <= keyword.size() && Fill()) {
  }
  const char* const at = m_buffer.data() + m_pos;
  if (m_end - m_pos < keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    if ((at[i] | 0x20) != keyword[i]) return false;
  }
  if (KindOf(at[keyword.size()]) == kWord) return false;
  m_tokenLine = m_line;
  m_pos += keyword.size();
  return true;
}

AsciiTokens::Number AsciiTokens::NextNumber(float& value, std::string_view& token) {
  while (SkipBlanks()) {
    const char* const at = m_buffer.data() + m_pos;
    const char* const digits = at + (*at == '+');  // the parser takes no plus sign
    auto [last, ec] = std::from_chars(digits, m_buffer.data() + m_end, value);
    if (KindOf(*last) == kWord) {  // more of the word follows: not a number
      last = WordEnd(last);
      ec = std::errc::invalid_argument;
    }
    if (!Take(last, token)) continue;
    if (ec == std::errc()) return Number::kRead;
    return ec == std::errc::result_out_of_range ? Number::kOutOfRange : Number::kBroken;
  }
  return Number::kEnd;
}

std::string AsciiTokens::RestOfLine() {
  std::string text;
  while (m_pos < m_end || Fill()) {
    const char c = m_buffer[m_pos++];
    if (c == '\n') {
      ++m_line;
      break;
    }
    if (text.size() < kLongestName) text += c;
  }
  const size_t first = text.find_first_not_of(" \t\r\f\v");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\f\v") + 1 - first);
}

bool AsciiTokens::Fill() {
  if (m_eof) return false;
  std::memmove(m_buffer.data(), m_buffer.data() + m_pos, m_end - m_pos);
  m_end -= m_pos;
  m_pos = 0;
  if (m_end == Capacity()) m_buffer.resize(Capacity() * 2 + 1);  // one word fills the block
  const size_t wanted = Capacity() - m_end;
  m_in.read(m_buffer.data() + m_end, static_cast<std::streamsize>(wanted));
  const auto got = static_cast<size_t>(m_in.gcount());
  m_end += got;
  m_buffer[m_end] = '\n';
  m_read += got;
  m_eof = got < wanted;
  if (m_progress) m_progress(std::min(m_read, m_size), m_size);
  return got > 0;
}

}  // namespace ovra::stl
