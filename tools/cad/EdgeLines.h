// The boundary edges of a tessellated part, as CAD viewers draw them.
#pragma once
#include <cstdint>
#include <vector>

#include <TopoDS_Shape.hxx>

namespace ovra::cad {

// Each edge as the polyline the mesher left on a face's triangulation, so
// that the lines meet the triangles exactly; segments as index pairs.
// Edges that meet share the vertex there. A reader tells the edges apart as
// the chains between vertices where other than two segments meet, and the
// closed loops.
struct EdgeLines {
  std::vector<float> positions;   // three a vertex, in the part's frame
  std::vector<uint32_t> indices;  // two a segment
  uint64_t edges = 0;             // those with a segment written
};

// The part's edges, each shared edge once. Seam edges of closed surfaces (a
// cylinder's) and degenerate ones (a cone's apex) are left out, and so are
// edges on no tessellated face. Faces that do not share their edges (as
// IGES files give them) trace a boundary twice: its segments are written
// once, and those that one face traces twice, a seam, not at all.
EdgeLines BoundaryEdges(const TopoDS_Shape& part);

}  // namespace ovra::cad
