// What the tool prints about its work: one line a conversion, more with -v,
// warnings; errors are Failure's lines.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Convert.h"

namespace ovra::tool {

// "1 part", "12 triangles".
std::string Count(uint64_t n, const std::string& noun);

// "converted IN -> OUT (12 triangles, 1 part)"
std::string ConvertedLine(const std::string& input, const std::string& output, const Converted& converted);

// What -v adds below it: the reader's account, the file's size, the header
// the module reads back and the time of each stage.
std::vector<std::string> DetailLines(const Converted& converted);
// The header the module reads back from a written file, as `sample` prints it.
std::vector<std::string> HeaderLines(const Module::Written& written);
std::string TimesLine(const Module::Written& written);

// "ovra-gltf: warning: TEXT"
std::string WarningLine(const std::string& text);

}  // namespace ovra::tool
