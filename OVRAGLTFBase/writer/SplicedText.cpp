/*
 * Keeps a JSON text with numbered placeholders and writes each splice where its placeholder
 * stands. Splices are added first, while the document is built; Take then finds the placeholders
 * in the dumped text and records their spans, which Length and Write rely on. When Take fails,
 * UnusedSalt reads the same text to find a salt for a fresh attempt.
 */
#include "SplicedText.h"

#include <algorithm>
#include <cstdio>

namespace ovra::writer {
namespace {

// A placeholder: the prefix, the salt in 16 hexadecimal digits, ":", the
// splice's number and the suffix; nothing in it is escaped in JSON text.
constexpr char kPrefix[] = "@@ovra:";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
constexpr size_t kSaltDigits = 16;
constexpr char kSuffix[] = "@@";

std::string Hex(uint64_t salt) {
  char digits[kSaltDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(salt));
  return digits;
}

// The splice number at `at`, followed by the suffix; its end in `end`.
bool ReadNumber(const std::string& text, size_t at, size_t& number, size_t& end) {
  number = 0;
  end = at;
  // Ten digits at most keep the number within a 64-bit size_t; an eleventh stands where the suffix
  // must be and is refused. From "12@@" come the number 12 and an end four characters on.
  while (end < text.size() && end - at < 10 && text[end] >= '0' && text[end] <= '9')
    number = number * 10 + size_t(text[end++] - '0');
  if (end == at || text.compare(end, sizeof kSuffix - 1, kSuffix) != 0) return false;
  end += sizeof kSuffix - 1;
  return true;
}

}  // namespace

std::string SplicedText::Marker() const { return kPrefix + Hex(m_salt) + ":"; }

std::string SplicedText::Add(std::unique_ptr<Splice> splice, bool value) {
  m_splices.push_back(std::move(splice));
  m_values.push_back(value);
  return Marker() + std::to_string(m_splices.size() - 1) + kSuffix;
}

bool SplicedText::Take(std::string text) {
  m_text = std::move(text);
  m_placed.clear();
  std::vector<bool> seen(m_splices.size(), false);
  const std::string marker = Marker();
  for (size_t at = m_text.find(marker); at != std::string::npos; at = m_text.find(marker, at + 1)) {
    Placed placed{at, 0, 0};
    if (!ReadNumber(m_text, at + marker.size(), placed.splice, placed.end)) return false;
    if (placed.splice >= seen.size() || seen[placed.splice]) return false;
    seen[placed.splice] = true;
    if (m_values[placed.splice]) {
      // The span grows over both quotes, so that "@@ovra:...@@" gives way to a bare array, not to
      // a string.
      if (placed.begin == 0 || m_text[placed.begin - 1] != '"' || m_text.compare(placed.end, 1, "\"") != 0)
        return false;
      --placed.begin;
      ++placed.end;
    }
    m_placed.push_back(placed);
  }
  // No splice is placed twice, so equal counts mean that none is missing.
  return m_placed.size() == m_splices.size();
}

uint64_t SplicedText::UnusedSalt() const {
  std::vector<uint64_t> taken{m_salt};
  for (size_t at = m_text.find(kPrefix); at != std::string::npos; at = m_text.find(kPrefix, at + 1)) {
    const std::string digits = m_text.substr(at + kPrefixLength, kSaltDigits);
    if (digits.size() == kSaltDigits && digits.find_first_not_of("0123456789abcdef") == std::string::npos)
      taken.push_back(std::stoull(digits, nullptr, 16));
  }
  std::sort(taken.begin(), taken.end());
  uint64_t salt = 0;
  // Finds the smallest unused salt in the sorted list: with 0, 0, 1, 3 it steps to 1, then 2, and
  // stops at 3.
  for (uint64_t used : taken) {
    if (used > salt) break;
    if (used == salt) ++salt;
  }
  return salt;
}

uint64_t SplicedText::Length() const {
  uint64_t length = m_text.size();
  // A splice shorter than its placeholder wraps the unsigned difference, and the sum wraps back:
  // 100 + (4 - 30) gives 74.
  for (const Placed& placed : m_placed) length += m_splices[placed.splice]->Length() - (placed.end - placed.begin);
  return length;
}

bool SplicedText::CountsCheaply() const {
  return std::all_of(m_splices.begin(), m_splices.end(), [](const auto& splice) { return splice->CountsCheaply(); });
}

bool SplicedText::Write(std::ostream& stream) const {
  size_t from = 0;
  for (const Placed& placed : m_placed) {
    stream.write(m_text.data() + from, std::streamsize(placed.begin - from));
    if (!stream || !m_splices[placed.splice]->Write(stream)) return false;
    from = placed.end;
  }
  stream.write(m_text.data() + from, std::streamsize(m_text.size() - from));
  return bool(stream);
}

}  // namespace ovra::writer
