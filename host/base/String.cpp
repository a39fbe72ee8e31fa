/*
 * Builds the host's wide text from narrow input and converts it back. Input enters through
 * DecodeUTF8 or byte by byte, and leaves through toUTF8, which OVRAStringToUTF8Chars wraps for
 * callers wanting a C buffer. Bytes that fail decoding become lone surrogates; CodePointAt reports
 * those as 0xFFFFFFFF, which makes toUTF8 refuse the text.
 */
#include <cstdlib>
#include <cstring>
#include <cwctype>

#include "OVRAString.h"

namespace {

bool IsSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Where wchar_t has 16 bits (Windows), text is UTF-16: a code point past
// 0xFFFF takes a surrogate pair.
constexpr bool kUtf16 = sizeof(wchar_t) == 2;

void PushCodePoint(std::wstring& out, uint32_t c) {
  if (kUtf16 && c > 0xFFFF) {
    // For 0x1F600 the offset is 0xF600: its upper bits 0x3D give 0xD83D and its low ten bits 0x200
    // give 0xDE00.
    out.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
  } else {
    out.push_back(static_cast<wchar_t>(c));
  }
}

// The code point at `i`, which a pair advances by two; 0xFFFFFFFF for a
// surrogate without its partner.
uint32_t CodePointAt(const std::wstring& text, size_t& i) {
  const auto c = static_cast<uint32_t>(text[i]);
  if (kUtf16 && c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
    const auto low = static_cast<uint32_t>(text[i + 1]);
    if (low >= 0xDC00 && low <= 0xDFFF) {
      ++i;
      return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  return IsSurrogate(c) ? 0xFFFFFFFF : c;
}

// Decodes UTF-8; each byte that does not start a valid sequence becomes an
// unpaired surrogate 0xDC00 + byte.
std::wstring DecodeUTF8(const unsigned char* s, size_t n) {
  std::wstring out;
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    // The lead byte's high bits give the sequence length; 0 marks a continuation byte or an
    // impossible lead.
    size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    uint32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    // The length is checked before the loop, so a sequence cut off by the end never reads past n.
    bool ok = len != 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      ok = (s[i + k] & 0xC0) == 0x80;
      c = (c << 6) | (s[i + k] & 0x3F);
    }
    // Smallest code point allowed per length, which rejects overlong forms: 0xC0 0x80 decodes to
    // 0, below 0x80.
    static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && c >= kMin[len] && c <= 0x10FFFF && !IsSurrogate(c);
    if (ok) {
      PushCodePoint(out, c);
      i += len;
    } else {
      out.push_back(static_cast<wchar_t>(0xDC00 + b));
      // Skips one byte only, so a valid sequence starting right after the bad byte is still
      // decoded.
      ++i;
    }
  }
  return out;
}

}  // namespace

OVRAString::OVRAString(const wchar_t* text) : m_text(text ? text : L"") {}

OVRAString::OVRAString(const char* text, const char* encoding) {
  if (!text) return;
  const size_t n = std::strlen(text);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (encoding && std::strcmp(encoding, "UTF8") == 0) {
    m_text = DecodeUTF8(bytes, n);
  } else {
    // Unsigned bytes keep 0xE9 as 0xE9; a signed char would widen to a negative value.
    m_text.assign(bytes, bytes + n);
  }
}

bool OVRAString::equalsIgnoreCase(const OVRAString& other) const {
  // Case is folded one wide character at a time, so texts of different length can never match.
  if (m_text.size() != other.m_text.size()) return false;
  for (size_t i = 0; i < m_text.size(); ++i) {
    if (std::towlower(static_cast<wint_t>(m_text[i])) !=
        std::towlower(static_cast<wint_t>(other.m_text[i])))
      return false;
  }
  return true;
}

OVRAResult OVRAString::convertToWideCharacter(wchar_t* buffer, size_t size) const {
  if (!buffer || size < m_text.size() + 1) return OVRA_FAILURE;
  std::wmemcpy(buffer, m_text.c_str(), m_text.size() + 1);
  return OVRA_SUCCESS;
}

bool OVRAString::toUTF8(std::string& out) const {
  out.clear();
  out.reserve(m_text.size());
  for (size_t i = 0; i < m_text.size(); ++i) {
    const uint32_t c = CodePointAt(m_text, i);
    // On failure `out` keeps whatever was converted before the bad character.
    if (c > 0x10FFFF) return false;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // 0xE9 becomes 0xC3 0xA9: the top bits 3 go into the lead byte, the low six bits 0x29 into
      // the next.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return true;
}

OVRAResult OVRAStringToUTF8Chars(const OVRAString& text, char*& out) {
  out = nullptr;
  std::string utf8;
  if (!text.toUTF8(utf8)) return OVRA_FAILURE;
  // Uses malloc because the caller releases the copy with free().
  out = static_cast<char*>(std::malloc(utf8.size() + 1));
  if (!out) return OVRA_FAILURE;
  std::memcpy(out, utf8.c_str(), utf8.size() + 1);
  return OVRA_SUCCESS;
}
