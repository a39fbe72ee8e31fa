#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "OVRAGLTFDocument.h"
#include "SaveInternal.h"
#include "SceneWriter.h"

namespace {

struct FreeChars {
  void operator()(char* chars) const { std::free(chars); }
};

bool IsJsonForm(const OVRAFilePath& path) {
  return path.GetLastExtension().equalsIgnoreCase(OVRAString("glTF", "UTF8"));
}

bool WriteModel(const ovraglTF::Model& model, const std::string& target, bool binary) {
  if (!ovra::document::FitsWriterLimits(model, binary) || !ovra::document::FitsFile(model)) return false;
  ovra::document::ReplacingFile file;
  if (!file.Open(target)) return false;
  if (!ovra::document::WriteScene(model, file.Stream(), /*prettyPrint=*/true, /*writeBinary=*/binary)) return false;
  return file.Commit();
}

}  // namespace

OVRAResult OVRAGLTFDocument::DoSave() {
  OVRAResult result = OVRA_SUCCESS;
  OVRAFileHandle handle(nullptr);
  GetFileHandle(handle);
  OVRAFilePath path;
  handle->GetFilePath(path);
  char* chars = nullptr;
  OVRAStringToUTF8Chars(path.GetPath(), chars);
  const std::unique_ptr<char, FreeChars> utf8(chars);
  if (!utf8) return OVRA_FAILURE;

  const bool binary = !IsJsonForm(path);
  const std::string target(utf8.get());
  if (m_importData && m_importData->model && !target.empty() &&
      !WriteModel(*m_importData->model, target, binary))
    result = OVRA_FAILURE;
  return result;
}
