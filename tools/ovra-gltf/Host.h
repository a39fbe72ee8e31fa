// The module as the framework's host drives it: loaded by file name, entry
// points found by name, one document per file written.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "OVRAGLTFImportData.h"

class OVRALibrary;

namespace ovra::tool {

// The module writes JSON for a .gltf name and GLB for anything else, in any
// letter case, but reads the header of .gltf and .glb files only; other names
// would fail after writing.
bool IsJsonName(const std::string& path);
bool IsOutputName(const std::string& path);

class Module {
public:
  // Loads libOVRAGLTFBase.so (OVRAGLTFBase.dll on Windows) from beside the
  // tool or else from the platform's search path, and calls its loader.
  // Throws Failure.
  Module();
  // Calls the unloader.
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // Fills the model of a new document (returning the scene's root node), saves
  // it to `path` and returns the file header entries as key and text. Throws
  // Failure; a file the save wrote is removed again when a later step fails.
  // Threads may write at once, each its own file: every call has its own
  // document and import data.
  using Fill = std::function<int(std::shared_ptr<importData>&)>;
  struct Written {
    std::vector<std::pair<std::string, std::string>> header;
    uint64_t bytes = 0;
    double fillSeconds = 0, saveSeconds = 0, headerSeconds = 0;
  };
  Written Write(const std::string& path, const Fill& fill);

private:
  struct EntryPoints;
  std::unique_ptr<OVRALibrary> m_library;
  std::unique_ptr<EntryPoints> m_entry;
};

}  // namespace ovra::tool
