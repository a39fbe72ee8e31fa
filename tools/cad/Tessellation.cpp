#include "Tessellation.h"

#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <algorithm>
#include <cmath>

#include "Failure.h"
#include "Finite.h"

namespace ovra::cad {
namespace {

#ifdef OVRA_CAD_SEQUENTIAL_MESHING
constexpr bool kMayRunInParallel = false;
#else
constexpr bool kMayRunInParallel = true;
#endif

// A part smaller than this share of the whole model is meshed as if it had
// this size: beside the model, its finer facets would not show.
constexpr double kSmallestShare = 0.1;
// A part larger than this is meshed as if it had this size, in metres.
constexpr double kLargestSize = 0.02;

double Diagonal(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box);
  return box.IsVoid() || box.IsOpen() ? 0.0 : std::sqrt(box.SquareExtent());
}

// A part without faces (a wire frame, an empty compound) has nothing to mesh.
bool HasFaces(const TopoDS_Shape& shape) { return TopExp_Explorer(shape, TopAbs_FACE).More(); }

bool HasTriangles(const TopoDS_Shape& shape) {
  for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next()) {
    TopLoc_Location location;
    const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(TopoDS::Face(face.Current()), location);
    if (!mesh.IsNull() && mesh->NbTriangles() > 0) return true;
  }
  return false;
}

}  // namespace

ModelScale ScaleOf(const CadDocument& cad) {
  TDF_LabelSequence free;
  XCAFDoc_DocumentTool::ShapeTool(cad.document->Main())->GetFreeShapes(free);
  Bnd_Box box;
  for (const TDF_Label& label : free) {
    Bnd_Box shape;
    BRepBndLib::Add(XCAFDoc_ShapeTool::GetShape(label), shape);
    if (!shape.IsVoid() && !shape.IsOpen()) box.Add(shape);
  }
  return {box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent()), cad.metresPerUnit};
}

double PartDeflection(double fraction, double partSize, const ModelScale& model) {
  const double size = std::min(std::max(partSize, kSmallestShare * model.size), kLargestSize / model.metresPerUnit);
  return fraction * (size > 0 ? size : 1.0);
}

std::vector<PartShape> Tessellate(const std::vector<PartShape>& parts, const ModelScale& model,
                                  const CadOptions& options, const std::string& input, const ProgressFn& progress) {
  std::vector<PartShape> leftOut;
  size_t meshed = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (progress) progress("meshing", i, parts.size());
    const PartShape& part = parts[i];
    if (!HasFaces(part.shape)) continue;
    const double size = Diagonal(part.shape);
    if (!std::isfinite(size)) throw NotFinite{};  // the mesher would take it as its tolerance
    const double deflection = PartDeflection(options.linearDeflection, size, model);
    BRepMesh_IncrementalMesh mesher(part.shape, deflection, false, options.angularDeflection,
                                    options.parallel && kMayRunInParallel);
    if (HasTriangles(part.shape)) ++meshed;
    else leftOut.push_back(part);
  }
  if (!leftOut.empty() && meshed == 0) {
    throw tool::Failure(input, leftOut.size() == 1 ? "the part '" + leftOut.front().name + "' cannot be tessellated"
                                             : "none of its " + std::to_string(leftOut.size()) +
                                                   " parts can be tessellated");
  }
  if (progress) progress("meshing", parts.size(), parts.size());
  return leftOut;
}

}  // namespace ovra::cad
