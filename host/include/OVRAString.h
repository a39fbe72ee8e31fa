// The host's string: Unicode text kept as wide characters.
#pragma once
#include <cstddef>
#include <string>

#include "OVRAHostExport.h"
#include "OVRAResult.h"

class OVRAHOST_API OVRAString {
public:
  OVRAString() = default;
  OVRAString(const wchar_t* text);  // NOLINT: literals convert implicitly
  // A narrow text in the named encoding: "UTF8", or none (nullptr) for Latin-1 bytes.
  // Bytes that are not valid UTF-8 are kept as unpaired surrogates, so the string
  // round-trips nowhere and converting it back to UTF-8 fails.
  OVRAString(const char* text, const char* encoding);
  explicit OVRAString(std::wstring text) : m_text(std::move(text)) {}

  OVRAString operator+(const OVRAString& other) const { return OVRAString(m_text + other.m_text); }
  bool operator==(const OVRAString& other) const { return m_text == other.m_text; }
  bool operator!=(const OVRAString& other) const { return m_text != other.m_text; }

  bool equalsIgnoreCase(const OVRAString& other) const;
  bool empty() const { return m_text.empty(); }
  const std::wstring& wide() const { return m_text; }

  // Size in wide characters of the converted text, terminator included.
  size_t getConvertToWideCharacterSize() const { return m_text.size() + 1; }
  OVRAResult convertToWideCharacter(wchar_t* buffer, size_t size) const;

  // UTF-8 form; false when the text holds code points UTF-8 cannot carry.
  bool toUTF8(std::string& out) const;

private:
  std::wstring m_text;
};

// Hands back a new zero-terminated UTF-8 copy in `out` (free it with free()),
// or null when the text cannot be converted.
OVRAHOST_API OVRAResult OVRAStringToUTF8Chars(const OVRAString& text, char*& out);
