// A save's UTF-8 path as Windows' wide-character file API takes it.
#pragma once
#include <string>

namespace ovra::file {

// The UTF-16 form of `utf8`, made absolute and in the long form (\\?\C:\...,
// \\?\UNC\server\share\...), in which a path may be longer than MAX_PATH and
// is taken as it is. False for text that is not UTF-8 (an overlong form, a
// surrogate, a cut sequence) or holds a zero, and for a path Windows cannot
// make absolute.
bool LongWidePath(const std::string& utf8, std::wstring& path);

// Splits a long-form path into its folder and its last name. False when it
// ends in a separator, or the name is "." or "..": no file can be written there.
bool SplitName(const std::wstring& path, std::wstring& folder, std::wstring& name);

}  // namespace ovra::file
