#include <cerrno>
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

// 0, or the errno that tells why the model is not in the file. It is taken
// while the file is still open, since closing and discarding it make calls
// of their own.
int WriteModel(const ovraglTF::Model& model, const std::string& target, bool binary) {
  if (!ovra::document::FitsWriterLimits(model, binary)) return EFBIG;
  if (!ovra::document::BoundsFitWriter(model) || !ovra::document::FitsFile(model)) return EINVAL;
  ovra::document::ReplacingFile file;
  // A refusal that no system call made leaves errno as it was: it must not
  // pass for the cause.
  errno = 0;
  if (!file.Open(target)) return errno != 0 ? errno : EIO;
  if (!ovra::document::WriteScene(model, file.Stream(), /*prettyPrint=*/true, /*writeBinary=*/binary))
    return file.WriteError() != 0 ? file.WriteError() : EFBIG;  // else the GLB outgrew its 32-bit lengths
  if (!file.Commit()) return file.WriteError() != 0 ? file.WriteError() : errno != 0 ? errno : EIO;
  return 0;
}

// The save itself; DoSave sets errno once every local here is gone.
int Save(const OVRAFilePath& path, const std::shared_ptr<importData>& importData) {
  char* chars = nullptr;
  OVRAStringToUTF8Chars(path.GetPath(), chars);
  const std::unique_ptr<char, FreeChars> utf8(chars);
  if (!utf8) return EILSEQ;
  const std::string target(utf8.get());
  if (!importData || !importData->model || target.empty()) return 0;
  return WriteModel(*importData->model, target, /*binary=*/!IsJsonForm(path));
}

}  // namespace

OVRAResult OVRAGLTFDocument::DoSave() {
  const int error = [this] {
    OVRAFileHandle handle(nullptr);
    GetFileHandle(handle);
    OVRAFilePath path;
    handle->GetFilePath(path);
    return Save(path, m_importData);
  }();
  if (error == 0) return OVRA_SUCCESS;
  errno = error;
  return OVRA_FAILURE;
}
