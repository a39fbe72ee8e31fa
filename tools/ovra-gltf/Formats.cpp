#include "Formats.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#if OVRA_WITH_CAD
#include "CadInput.h"
#endif
#include "StlInput.h"

namespace ovra::tool {

namespace {

#if !OVRA_WITH_CAD
// Built without Open CASCADE: the formats stay known, so that their files are
// refused for what they are.
constexpr ReadInput ReadStep = nullptr;
constexpr ReadInput ReadIges = nullptr;
#endif

const InputFormat* Find(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const InputFormat& format : InputFormats()) {
    const auto& names = format.extensions;
    if (std::find(names.begin(), names.end(), extension) != names.end()) return &format;
  }
  return nullptr;
}

}  // namespace

// A new format is one more entry: its name, its extensions, its reader and the
// options bound to formats that it takes; single conversions and batches pick
// it up by extension.
const std::vector<InputFormat>& InputFormats() {
  static const std::vector<InputFormat> formats = {
      {"STL", {".stl"}, ReadStl, {"--unit", "--normals"}, false},
      {"STEP", {".step", ".stp"}, ReadStep, {"--deflection", "--angle", "--edges", "--timeout", "--max-memory"},
       true},
      {"IGES", {".iges", ".igs"}, ReadIges, {"--deflection", "--angle", "--edges", "--timeout", "--max-memory"},
       true},
  };
  return formats;
}

const InputFormat* FormatOf(const std::string& path) {
  const InputFormat* format = Find(path);
  return format && format->read ? format : nullptr;
}

bool LeftOut(const std::string& path) {
  const InputFormat* format = Find(path);
  return format && !format->read;
}

std::string FormatNames(const std::function<bool(const InputFormat&)>& which) {
  std::vector<std::string> names;
  for (const InputFormat& format : InputFormats()) {
    if (which(format)) names.push_back(format.name);
  }
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

std::string InputFormatNames() {
  return FormatNames([](const InputFormat& format) { return format.read != nullptr; });
}

}  // namespace ovra::tool
