// Names for nodes and texts for extras, which the JSON writer takes only as
// valid UTF-8: one rule for every reader's names, whatever their source.
#pragma once
#include <string>

namespace ovra::tool {

// `text` unchanged when it is valid UTF-8; otherwise its bytes read as
// Latin-1, the encoding older CAD and STL writers and file systems leave,
// so that no byte of the name is lost.
std::string Utf8(const std::string& text);

// Utf8(text), or `fallback` when `text` is empty.
std::string ValidName(const std::string& text, const std::string& fallback);

// The file name of `path` without its extension, as a valid name.
std::string FileNodeName(const std::string& path);

}  // namespace ovra::tool
