// Names for nodes, which the JSON writer takes only as valid UTF-8.
#pragma once
#include <string>

namespace ovra::tool {

// `text` when it is valid UTF-8, else with every byte above 0x7f as '_';
// `fallback` when empty.
std::string ValidName(std::string text, const std::string& fallback);

// The file name of `path` without its extension, as a valid name.
std::string FileNodeName(const std::string& path);

}  // namespace ovra::tool
