#include "NodeNames.h"

#include <algorithm>
#include <filesystem>

#include "OVRAString.h"

namespace ovra::tool {
namespace {

// The host's string reads a narrow text up to its first NUL, so the runs
// between NULs are checked one by one: a name keeps all of its bytes.
bool IsUtf8(const std::string& text) {
  std::string converted;
  for (size_t from = 0; from <= text.size();) {
    const size_t nul = std::min(text.find('\0', from), text.size());
    if (!OVRAString(text.substr(from, nul - from).c_str(), "UTF8").toUTF8(converted)) return false;
    from = nul + 1;
  }
  return true;
}

// Each Latin-1 byte is the code point of its value: above 0x7f, two bytes of UTF-8.
std::string Latin1AsUtf8(const std::string& text) {
  std::string utf8;
  utf8.reserve(text.size() * 2);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

}  // namespace

std::string Utf8(const std::string& text) { return IsUtf8(text) ? text : Latin1AsUtf8(text); }

std::string ValidName(const std::string& text, const std::string& fallback) {
  return text.empty() ? fallback : Utf8(text);
}

std::string FileNodeName(const std::string& path) {
  return ValidName(std::filesystem::path(path).stem().string(), "model");
}

}  // namespace ovra::tool
