#include "Formats.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#if OVRA_WITH_CAD
#include "CadInput.h"
#endif
#include "StlInput.h"

namespace ovra::tool {

// A new format is one more entry: its name, its extensions, its reader and the
// options bound to formats that it takes; single conversions and batches pick
// it up by extension.
const std::vector<InputFormat>& InputFormats() {
  static const std::vector<InputFormat> formats = {
      {"STL", {".stl"}, ReadStl, {"--unit", "--normals"}, false},
#if OVRA_WITH_CAD
      {"STEP", {".step", ".stp"}, ReadCad, {"--deflection", "--angle", "--edges", "--timeout", "--max-memory"},
       true},
      {"IGES", {".iges", ".igs"}, ReadCad, {"--deflection", "--angle", "--edges", "--timeout", "--max-memory"},
       true},
#endif
  };
  return formats;
}

const InputFormat* FormatOf(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const InputFormat& format : InputFormats()) {
    const auto& names = format.extensions;
    if (std::find(names.begin(), names.end(), extension) != names.end()) return &format;
  }
  return nullptr;
}

}  // namespace ovra::tool
