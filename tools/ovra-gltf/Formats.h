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
#include "Progress.h"

namespace ovra::tool {

// One input file as its reader sees it.
struct Conversion {
  std::string input;        // the file's path
  std::string output;       // the file the module writes next, for the progress line
  ConvertOptions options;   // as given on the command line
  ProgressSink* progress;   // the terminal's line, or a worker's messages; null in a batch
  // Set by the reader: the scene's triangles and parts (an STL solid, a CAD
  // part), the reader's own account ("ASCII STL, 12 triangles, 8 positions")
  // and what it read past or made up for.
  uint64_t triangles = 0;
  uint64_t parts = 0;
  uint64_t leftOut = 0;  // CAD parts that yield no triangle
  std::string summary;
  std::vector<std::string> warnings;
};

// Reads `conversion.input` and adds its nodes to the model, which already has
// its scene: one root node (parent -1), named after the file, carrying the
// unit and up axis (SetRootTransform) and everything else below it. Returns
// that root node. Throws Failure naming the file, the place and the reason.
using ReadInput = int (*)(std::shared_ptr<importData>& data, Conversion& conversion);

struct InputFormat {
  const char* name;                     // "STL"
  std::vector<std::string> extensions;  // lower case, with the dot: ".stl"
  ReadInput read;  // null: a format this build leaves out (STEP and IGES without CAD input)
  // The options that only some formats take, of those this one's reader uses.
  std::vector<std::string> options;
  // Read in a worker process of its own: a reader that may crash or hang on
  // a malformed file must not take the tool or a batch with it.
  bool inWorker;
};

// Every format the tool knows, those this build leaves out included.
const std::vector<InputFormat>& InputFormats();
// The format of `path` by its extension in any letter case; null for none
// and for one this build leaves out.
const InputFormat* FormatOf(const std::string& path);
// Whether `path` is named as a file of a format this build leaves out.
bool LeftOut(const std::string& path);
// The names of the formats that `which` admits, in words: "STL", "STEP and IGES".
std::string FormatNames(const std::function<bool(const InputFormat&)>& which);
// The formats this build reads, in words for the help: "STL, STEP and IGES".
std::string InputFormatNames();

}  // namespace ovra::tool
