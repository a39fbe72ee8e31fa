#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FileForms.h"
#include "OVRAGLTFDocument.h"
#include "file/File.h"
#include "writer/Writer.h"

namespace {

struct FreeChars {
  void operator()(char* chars) const { std::free(chars); }
};

// 0, or the errno that tells why the model is not in the file. It is taken
// while the file is still open, since closing and discarding it make calls
// of their own. `oldContentCopy` names the copy of a target's old bytes that
// a failed save written in place could not put back.
int WriteModel(const ovraglTF::Model& model, const std::string& target, bool binary, std::string& oldContentCopy) {
  if (!ovra::writer::FitsWriterLimits(model, binary)) return EFBIG;
  if (!ovra::writer::BoundsFitWriter(model) || !ovra::writer::FitsFile(model)) return EINVAL;
  ovra::file::ReplacingFile file;
  // A refusal that no system call made leaves errno as it was: it must not
  // pass for the cause.
  errno = 0;
  if (!file.Open(target)) return errno != 0 ? errno : EIO;
  // The JSON form is text, with the platform's line ends; a GLB is bytes.
  ovra::writer::CrLfBuffer crLf(file.Stream().rdbuf());
  std::ostream text(&crLf);
  std::ostream& stream = !binary && ovra::writer::kCrLfLineEnds ? text : file.Stream();
  int error = 0;
  if (!ovra::writer::WriteScene(model, stream, /*prettyPrint=*/true, /*writeBinary=*/binary))
    error = file.WriteError() != 0 ? file.WriteError() : EFBIG;  // else the GLB outgrew its 32-bit lengths
  else if (!file.Commit())
    error = file.WriteError() != 0 ? file.WriteError() : errno != 0 ? errno : EIO;
  if (error == 0) return 0;
  file.Cancel();
  oldContentCopy = file.OldContentCopy();
  return error;
}

// The save itself; DoSave sets errno once every local here is gone.
int Save(const OVRAFilePath& path, const std::shared_ptr<importData>& importData, std::string& oldContentCopy) {
  char* chars = nullptr;
  OVRAStringToUTF8Chars(path.GetPath(), chars);
  const std::unique_ptr<char, FreeChars> utf8(chars);
  if (!utf8) return EILSEQ;
  const std::string target(utf8.get());
  if (!importData || !importData->model || target.empty()) return 0;
  return WriteModel(*importData->model, target, /*binary=*/!ovra::document::IsJsonForm(path), oldContentCopy);
}

}  // namespace

OVRAResult OVRAGLTFDocument::DoSave() {
  m_oldContentCopy.clear();
  const int error = [this] {
    OVRAFileHandle handle(nullptr);
    GetFileHandle(handle);
    OVRAFilePath path;
    handle->GetFilePath(path);
    return Save(path, m_importData, m_oldContentCopy);
  }();
  if (error == 0) return OVRA_SUCCESS;
  errno = error;
  return OVRA_FAILURE;
}

OVRAResult OVRAGLTFDocument::GetOldContentCopy(OVRAString& path) const {
  path = OVRAString(m_oldContentCopy.c_str(), "UTF8");
  return OVRA_SUCCESS;
}
