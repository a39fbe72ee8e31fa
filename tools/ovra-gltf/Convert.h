// One input file converted into one glTF file through the module.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Host.h"
#include "Options.h"

namespace ovra::tool {

struct Converted {
  std::string summary;  // the reader's: "ASCII STL, 12 triangles, ..."
  std::vector<std::pair<std::string, std::string>> header;
};

// The module writes JSON for .gltf and GLB for anything else, but reads the
// header of .gltf and .glb files only; other names would fail after writing.
bool IsOutputName(const std::string& path);

// Reads `input` with the reader its extension names and writes `output`.
// Throws Failure; no output file is left when it does.
Converted ConvertFile(Module& module, const std::string& input, const std::string& output,
                      const ConvertOptions& options, std::function<void(uint64_t, uint64_t)> progress = {});

}  // namespace ovra::tool
