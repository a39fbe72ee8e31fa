#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "OVRAGLTFDocument.h"
#include "SaveInternal.h"

namespace {

struct FreeChars {
  void operator()(char* chars) const { std::free(chars); }
};

bool IsJsonForm(const OVRAFilePath& path) {
  return path.GetLastExtension().equalsIgnoreCase(OVRAString("glTF", "UTF8"));
}

// The one call of the library's writer. The stream form embeds every buffer
// and image, exactly as the file form does with both embed options on.
bool Serialize(const tinygltf::Model& model, std::ostream& stream, bool binary) {
  tinygltf::TinyGLTF writer;
  writer.SetImageWriter(gltfsave::WriteImageIfEncodable, nullptr);
  return writer.WriteGltfSceneToStream(&model, stream, /*prettyPrint=*/true, /*writeBinary=*/binary);
}

bool WriteModel(ovraglTF::Model& model, const std::string& target, bool binary) {
  if (!gltfsave::FitsSizeLimits(model, binary)) return false;
  gltfsave::SaveView view(model);
  gltfsave::ReplacingFile file;
  if (!file.Open(target)) return false;
  if (!Serialize(view.Library(), file.Stream(), binary)) return false;
  // The JSON text's size is known only now; the header has counted it in 32 bits.
  if (binary && !gltfsave::FitsGlbLength(static_cast<uint64_t>(file.Stream().tellp()))) return false;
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
