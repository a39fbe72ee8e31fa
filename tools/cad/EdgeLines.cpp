#include "EdgeLines.h"

#include <BRep_Tool.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>

namespace ovra::cad {
namespace {

// A seam bounds its face on both sides: the surface closes over it.
bool IsSeam(const TopoDS_Edge& edge, const TopTools_ListOfShape& faces) {
  for (const TopoDS_Shape& face : faces)
    if (BRep_Tool::IsClosed(edge, TopoDS::Face(face))) return true;
  return false;
}

// The edge's polyline on the first of its faces that has one.
bool AddPolyline(const TopoDS_Edge& edge, const TopTools_ListOfShape& faces, EdgeLines& lines) {
  for (const TopoDS_Shape& face : faces) {
    TopLoc_Location location;
    const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(TopoDS::Face(face), location);
    if (mesh.IsNull()) continue;
    const Handle(Poly_PolygonOnTriangulation) polygon = BRep_Tool::PolygonOnTriangulation(edge, mesh, location);
    if (polygon.IsNull() || polygon->NbNodes() < 2) continue;
    for (Standard_Integer k = 1; k <= polygon->NbNodes(); ++k)
      if (polygon->Node(k) < 1 || polygon->Node(k) > mesh->NbNodes()) return false;
    const gp_Trsf placement = location.Transformation();
    const uint32_t first = static_cast<uint32_t>(lines.positions.size() / 3);
    for (Standard_Integer k = 1; k <= polygon->NbNodes(); ++k) {
      const gp_Pnt p = mesh->Node(polygon->Node(k)).Transformed(placement);
      for (double v : {p.X(), p.Y(), p.Z()}) lines.positions.push_back(static_cast<float>(v));
      if (k > 1) {
        lines.indices.push_back(first + uint32_t(k - 2));
        lines.indices.push_back(first + uint32_t(k - 1));
      }
    }
    ++lines.edges;
    return true;
  }
  return false;
}

}  // namespace

EdgeLines BoundaryEdges(const TopoDS_Shape& part) {
  TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
  TopExp::MapShapesAndAncestors(part, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
  EdgeLines lines;
  for (Standard_Integer i = 1; i <= facesOfEdge.Extent(); ++i) {
    const TopoDS_Edge& edge = TopoDS::Edge(facesOfEdge.FindKey(i));
    const TopTools_ListOfShape& faces = facesOfEdge(i);
    if (BRep_Tool::Degenerated(edge) || IsSeam(edge, faces)) continue;
    AddPolyline(edge, faces, lines);
  }
  return lines;
}

}  // namespace ovra::cad
