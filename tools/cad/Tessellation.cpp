#include "Tessellation.h"

#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "CadFailure.h"

namespace ovra::cad {
namespace {

#ifdef OVRA_CAD_SEQUENTIAL_MESHING
constexpr bool kMayRunInParallel = false;
#else
constexpr bool kMayRunInParallel = true;
#endif

double Diagonal(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box);
  return box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent());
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

void Tessellate(const std::vector<PartShape>& parts, const CadOptions& options, const std::string& input,
                const ProgressFn& progress) {
  for (size_t i = 0; i < parts.size(); ++i) {
    if (progress) progress("meshing", i, parts.size());
    const PartShape& part = parts[i];
    if (!HasFaces(part.shape)) continue;
    const double size = Diagonal(part.shape);
    BRepMesh_IncrementalMesh mesher(part.shape, options.linearDeflection * (size > 0 ? size : 1.0), false,
                                    options.angularDeflection, options.parallel && kMayRunInParallel);
    if (!HasTriangles(part.shape)) throw Failure(input, "the part '" + part.name + "' cannot be tessellated");
  }
  if (progress) progress("meshing", parts.size(), parts.size());
}

}  // namespace ovra::cad
