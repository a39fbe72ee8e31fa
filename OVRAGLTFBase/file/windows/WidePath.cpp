/*
 * Turns a UTF-8 path into an absolute UTF-16 path with a long-form prefix, and cuts such a path at
 * its last backslash. The text is converted first, then a path without the prefix is made
 * absolute, then prefixed. The outputs count only when true is returned.
 */
#include "WidePath.h"

#include <windows.h>

#include <climits>

namespace ovra::file {
namespace {

constexpr wchar_t kLongPrefix[] = L"\\\\?\\";
constexpr wchar_t kLongUncPrefix[] = L"\\\\?\\UNC\\";

bool Utf16(const std::string& utf8, std::wstring& wide) {
  // The size goes to Windows as an int, and c_str() below would end at an embedded zero. Empty
  // text is refused by the zero size that follows.
  if (utf8.size() > size_t(INT_MAX) || utf8.find('\0') != std::string::npos) return false;
  const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
  if (size <= 0) return false;
  wide.assign(size_t(size), L'\0');
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), wide.data(), size) ==
         size;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

// The absolute form, with "." and ".." resolved and slashes turned round.
bool FullPath(const std::wstring& path, std::wstring& full) {
  DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  for (int attempt = 0; attempt < 2 && size > 0; ++attempt) {
    full.assign(size, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    // A result that fits is counted without its terminator, a missing size with it: for C:\a the
    // first call gives 5, the second 4.
    if (length > 0 && length < size) {
      full.resize(length);
      return true;
    }
    size = length;  // the current folder changed in between
  }
  return false;
}

}  // namespace

bool LongWidePath(const std::string& utf8, std::wstring& path) {
  std::wstring wide;
  if (!Utf16(utf8, wide)) return false;
  // A long-form path is taken as it is, by Windows and here.
  if (StartsWith(wide, kLongPrefix)) {
    path = wide;
    return true;
  }
  std::wstring full;
  if (!FullPath(wide, full)) return false;
  if (StartsWith(full, L"\\\\.\\")) return false;  // a device, not a file
  // A share's two leading backslashes give way to the prefix: \\server\share\a becomes
  // \\?\UNC\server\share\a.
  path = StartsWith(full, L"\\\\") ? kLongUncPrefix + full.substr(2) : kLongPrefix + full;
  return true;
}

bool SplitName(const std::wstring& path, std::wstring& folder, std::wstring& name) {
  const size_t separator = path.find_last_of(L'\\');
  if (separator == std::wstring::npos) return false;
  folder = path.substr(0, separator + 1);
  name = path.substr(separator + 1);
  return !name.empty() && name != L"." && name != L"..";
}

}  // namespace ovra::file
