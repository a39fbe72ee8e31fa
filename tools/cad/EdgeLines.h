// The boundary edges of a tessellated part, as CAD viewers draw them.
#pragma once
#include <cstdint>
#include <vector>

#include <TopoDS_Shape.hxx>

namespace ovra::cad {

// Each edge as the polyline the mesher left on a face's triangulation, so
// that the lines meet the triangles exactly; segments as index pairs. Every
// edge has vertices of its own, closed ones too (their first vertex twice),
// so a reader counts the edges as vertices minus segments.
struct EdgeLines {
  std::vector<float> positions;   // three a vertex, in the part's frame
  std::vector<uint32_t> indices;  // two a segment
  uint64_t edges = 0;
};

// The part's edges, each shared edge once. Seam edges of closed surfaces (a
// cylinder's) and degenerate ones (a cone's apex) are left out, and so are
// edges on no tessellated face.
EdgeLines BoundaryEdges(const TopoDS_Shape& part);

}  // namespace ovra::cad
