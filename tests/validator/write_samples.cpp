// Writes the sample models in both forms into the folder given as argument,
// through the module's document as a host drives it; exits non-zero when a
// save fails.
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "OVRAGLTFDocument.h"
#include "OVRAGLTFEntryPoints.h"
#include "SampleModels.h"

namespace {

// True needs three things in turn: a document was created, DoSave returned 0, and the file is
// there afterwards.
bool Save(std::shared_ptr<importData> data, const std::filesystem::path& path) {
  OVRADocument* made = nullptr;
  if (OVRAGLTFCreateWriteDocument(made) != 0) return false;
  auto* document = static_cast<OVRAGLTFDocument*>(made);
  document->SetFileHandle(OVRAFileHandle(new OVRAFile(OVRAFilePath(OVRAString(path.u8string().c_str(), "UTF8")))));
  document->SetImportData(data);
  const bool saved = document->DoSave() == 0 && std::filesystem::exists(path);
  // The reference is given up after a failed save as well, and only once the result is held in a
  // local.
  document->LowerReference();
  return saved;
}

std::shared_ptr<importData> AssemblyWithBufferUri() {
  auto data = ovrasamples::Assembly();
  data->model->buffers[0].uri = "geometry.bin";
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_samples <folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  // Holds the functions, not their data, so each save calls its maker again instead of reusing
  // what an earlier save was given.
  const std::vector<std::pair<std::string, std::function<std::shared_ptr<importData>()>>> samples = {
      {"assembly", ovrasamples::Assembly},
      {"assembly-buffer-uri", AssemblyWithBufferUri},
      {"empty", ovrasamples::EmptyImportData},
  };
  // A failure is counted and the loop goes on, so one run names each form that cannot be saved.
  // Three samples in two forms make six files, such as empty.gltf and empty.glb.
  int failures = 0;
  for (const auto& [name, make] : samples)
    for (const char* extension : {".gltf", ".glb"})
      if (!Save(make(), folder / (name + extension))) {
        std::cerr << "cannot save " << name << extension << "\n";
        ++failures;
      }
  return failures ? 1 : 0;
}
