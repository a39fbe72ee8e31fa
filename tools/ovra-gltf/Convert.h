// One input file converted into one glTF file through the module.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Host.h"
#include "Options.h"
#include "Progress.h"

namespace ovra::tool {

struct Converted {
  uint64_t triangles = 0, parts = 0, leftOut = 0;
  std::string summary;  // the reader's: "ASCII STL, 12 triangles, ..."
  std::vector<std::string> warnings;
  Module::Written written;
};

// Reads `input` with the reader its extension names and writes `output`.
// Throws Failure (OutOfMemory when memory runs out); no output file is left
// when it does.
Converted ConvertFile(Module& module, const std::string& input, const std::string& output,
                      const ConvertOptions& options, ProgressSink* progress = nullptr);

}  // namespace ovra::tool
