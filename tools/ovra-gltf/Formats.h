// The input formats `convert` reads, chosen by the input's extension. Each
// reader fills a document's import data from one file.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OVRAGLTFImportData.h"
#include "Options.h"

namespace ovra::tool {

// One input file as its reader sees it.
struct Conversion {
  std::string input;        // the file's path
  ConvertOptions options;   // as given on the command line
  // Told the work done and the whole now and then; empty in a batch.
  std::function<void(uint64_t done, uint64_t total)> progress;
  std::string summary;      // set by the reader: "ASCII STL, 12 triangles"
};

// Reads `conversion.input` and adds its nodes to the model, which already has
// its scene: one root node (parent -1), named after the file, carrying the
// unit and up axis (SetRootTransform) and everything else below it. Returns
// that root node. Throws Failure naming the file, the place and the reason.
using ReadInput = int (*)(std::shared_ptr<importData>& data, Conversion& conversion);

struct InputFormat {
  const char* name;                     // "STL"
  std::vector<std::string> extensions;  // lower case, with the dot: ".stl"
  ReadInput read;
};

const std::vector<InputFormat>& InputFormats();
// The format of `path` by its extension in any letter case; null for none.
const InputFormat* FormatOf(const std::string& path);

}  // namespace ovra::tool
