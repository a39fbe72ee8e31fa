#include "EdgeLines.h"

#include <array>
#include <map>
#include <set>
#include <utility>

#include <BRep_Tool.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>

#include "Finite.h"

namespace ovra::cad {
namespace {

// A seam bounds its face on both sides: the surface closes over it.
bool IsSeam(const TopoDS_Edge& edge, const TopTools_ListOfShape& faces) {
  for (const TopoDS_Shape& face : faces)
    if (BRep_Tool::IsClosed(edge, TopoDS::Face(face))) return true;
  return false;
}

// Vertices by their exact position, segments by their two vertices. A
// segment traced again from another face is one edge of two faces, written
// once; traced again from the same face it lies on a seam that the file gives
// as two edges (IGES does), and goes.
class Lines {
public:
  uint32_t Vertex(const gp_Pnt& p) {
    const std::array<float, 3> key = {ToFloat(p.X()), ToFloat(p.Y()), ToFloat(p.Z())};
    const auto [found, added] = m_vertices.emplace(key, uint32_t(m_positions.size()));
    if (added) m_positions.push_back(key);
    return found->second;
  }
  void Segment(uint32_t a, uint32_t b, const void* face, uint64_t edge) {
    if (a == b) return;
    const auto [found, added] = m_segments.emplace(std::make_pair(std::min(a, b), std::max(a, b)), Owner{face, edge});
    if (added) m_order.push_back(found->first);
    else if (found->second.face == face) found->second.seam = true;
  }
  // The kept segments over the vertices they use, and the edges they belong to.
  EdgeLines Finish() const {
    EdgeLines out;
    std::map<uint32_t, uint32_t> renumbered;
    std::set<uint64_t> edges;
    for (const auto& segment : m_order) {
      const Owner& owner = m_segments.at(segment);
      if (owner.seam) continue;
      edges.insert(owner.edge);
      for (uint32_t v : {segment.first, segment.second}) {
        const auto [found, added] = renumbered.emplace(v, uint32_t(out.positions.size() / 3));
        if (added) out.positions.insert(out.positions.end(), m_positions[v].begin(), m_positions[v].end());
        out.indices.push_back(found->second);
      }
    }
    out.edges = edges.size();
    return out;
  }

private:
  struct Owner {
    const void* face;
    uint64_t edge;
    bool seam = false;
  };
  std::vector<std::array<float, 3>> m_positions;
  std::map<std::array<float, 3>, uint32_t> m_vertices;
  std::map<std::pair<uint32_t, uint32_t>, Owner> m_segments;
  std::vector<std::pair<uint32_t, uint32_t>> m_order;
};

// The edge's polyline on the first of its faces that has one.
void AddPolyline(const TopoDS_Edge& edge, uint64_t number, const TopTools_ListOfShape& faces, Lines& lines) {
  for (const TopoDS_Shape& face : faces) {
    TopLoc_Location location;
    const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(TopoDS::Face(face), location);
    if (mesh.IsNull()) continue;
    const Handle(Poly_PolygonOnTriangulation) polygon = BRep_Tool::PolygonOnTriangulation(edge, mesh, location);
    if (polygon.IsNull() || polygon->NbNodes() < 2) continue;
    for (Standard_Integer k = 1; k <= polygon->NbNodes(); ++k)
      if (polygon->Node(k) < 1 || polygon->Node(k) > mesh->NbNodes()) return;
    const gp_Trsf placement = location.Transformation();
    uint32_t previous = lines.Vertex(mesh->Node(polygon->Node(1)).Transformed(placement));
    for (Standard_Integer k = 2; k <= polygon->NbNodes(); ++k) {
      const uint32_t next = lines.Vertex(mesh->Node(polygon->Node(k)).Transformed(placement));
      lines.Segment(previous, next, face.TShape().get(), number);
      previous = next;
    }
    return;
  }
}

}  // namespace

EdgeLines BoundaryEdges(const TopoDS_Shape& part) {
  TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
  TopExp::MapShapesAndAncestors(part, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
  Lines lines;
  for (Standard_Integer i = 1; i <= facesOfEdge.Extent(); ++i) {
    const TopoDS_Edge& edge = TopoDS::Edge(facesOfEdge.FindKey(i));
    const TopTools_ListOfShape& faces = facesOfEdge(i);
    if (BRep_Tool::Degenerated(edge) || IsSeam(edge, faces)) continue;
    AddPolyline(edge, uint64_t(i), faces, lines);
  }
  return lines.Finish();
}

}  // namespace ovra::cad
