#include "CadModel.h"

#include <filesystem>

#include <Standard_Failure.hxx>
#include <XCAFApp_Application.hxx>

#include "AssemblyTree.h"
#include "CadReader.h"
#include "CadFailure.h"
#include "Tessellation.h"

namespace ovra::cad {
namespace {

// Closes the document whatever happens, so the application holds no model.
class OpenDocument {
public:
  explicit OpenDocument(CadDocument cad) : cad(std::move(cad)) {}
  ~OpenDocument() { XCAFApp_Application::GetApplication()->Close(cad.document); }
  OpenDocument(const OpenDocument&) = delete;
  OpenDocument& operator=(const OpenDocument&) = delete;
  CadDocument cad;
};

int Convert(std::shared_ptr<importData>& data, const std::string& input, const CadOptions& options,
            const ProgressFn& progress) {
  const OpenDocument open(ReadCadFile(input, progress));
  Tessellate(CollectParts(open.cad), options, input, progress);
  data->model->scenes.emplace_back();
  data->model->defaultScene = 0;
  data->model->asset.generator = "ovra-gltf convert";
  return BuildAssemblyTree(data, open.cad, std::filesystem::path(input).stem().string(), options.zUp);
}

}  // namespace

int AddCadModel(std::shared_ptr<importData>& data, const std::string& input, const CadOptions& options,
                const ProgressFn& progress) {
  try {
    return Convert(data, input, options, progress);
  } catch (const Standard_Failure& failure) {
    // Open CASCADE's own exceptions: a reader or the mesher gave up on the file.
    const char* message = failure.GetMessageString();
    throw Failure(input, std::string("cannot convert the file: ") +
                                       (message && *message ? message : failure.DynamicType()->Name()));
  }
}

}  // namespace ovra::cad
