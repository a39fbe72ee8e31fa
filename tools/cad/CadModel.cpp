#include "CadModel.h"

#include <mutex>
#include <set>

#include <Standard_Failure.hxx>
#include <Standard_OutOfMemory.hxx>
#include <XCAFApp_Application.hxx>

#include "AssemblyTree.h"
#include "CadReader.h"
#include "Failure.h"
#include "Finite.h"
#include "NodeNames.h"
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

// The triangle primitives and triangles below `node`, every occurrence counted.
void CountPlaced(const ovraglTF::Model& model, int node, CadStats& stats) {
  const ovraglTF::Node& record = model.nodes.at(node);
  if (record.mesh >= 0) {
    for (const auto& primitive : model.meshes.at(record.mesh).primitives) {
      if (primitive.mode != TINYGLTF_MODE_TRIANGLES) continue;
      ++stats.placedPrimitives;
      stats.placedTriangles += model.accessors.at(primitive.indices).count / 3;
    }
  }
  for (int child : record.children) CountPlaced(model, child, stats);
}

int Convert(std::shared_ptr<importData>& data, const std::string& input, const CadOptions& options,
            const ProgressFn& progress, CadStats& stats) {
  const OpenDocument open(ReadCadFile(input, options.form, progress));
  const std::vector<PartShape> parts = CollectParts(open.cad);
  std::set<std::string> leftOut;
  stats.warnings = open.cad.warnings;
  for (const PartShape& part : Tessellate(parts, ScaleOf(open.cad), options, input, progress)) {
    leftOut.insert(part.entry);
    stats.warnings.push_back("the part '" + part.name + "' yields no triangle and is left out");
  }
  const int root = BuildAssemblyTree(data, open.cad, tool::FileNodeName(input), options.edges, &stats.edges, leftOut);
  stats.metresPerUnit = open.cad.metresPerUnit;
  stats.parts = parts.size() - leftOut.size();
  stats.leftOut = leftOut.size();
  std::set<int> indices;  // meshes of differently coloured occurrences share them
  for (const auto& mesh : data->model->meshes) {
    for (const auto& primitive : mesh.primitives)
      if (primitive.mode == TINYGLTF_MODE_TRIANGLES) indices.insert(primitive.indices);
  }
  for (int accessor : indices) stats.triangles += data->model->accessors.at(accessor).count / 3;
  CountPlaced(*data->model, root, stats);
  return root;
}

}  // namespace

int AddCadModel(std::shared_ptr<importData>& data, const std::string& input, const CadOptions& options,
                const ProgressFn& progress, CadStats* stats) {
  // Open CASCADE's application, which opens and closes every document, its
  // readers' static parameters and its messenger serve the whole process:
  // conversions on several threads of one process take turns here (the tool
  // converts each file in a worker process of its own).
  static std::mutex occt;
  const std::lock_guard<std::mutex> turn(occt);
  CadStats counted;
  try {
    const int root = Convert(data, input, options, progress, counted);
    if (stats) *stats = counted;
    return root;
  } catch (const NotFinite&) {
    throw tool::Failure(input, kNotFinite);
  } catch (const Standard_OutOfMemory&) {
    throw tool::OutOfMemory(input);
  } catch (const std::bad_alloc&) {
    throw tool::OutOfMemory(input);
  } catch (const Standard_Failure& failure) {
    // Open CASCADE's own exceptions: a reader or the mesher gave up on the file.
    const char* message = failure.GetMessageString();
    throw tool::Failure(input, std::string("cannot convert the file: ") +
                                   (message && *message ? message : failure.DynamicType()->Name()));
  }
}

bool IsOutOfMemory(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (const Standard_OutOfMemory&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace ovra::cad
