/*
 * Gathers a part's triangles into one vertex and index list per face colour, then writes them as
 * views and accessors of a shared buffer. For drives it: it looks up the faces' own colours, sorts
 * the meshed faces into groups, has Write and WriteEdges store the arrays, and caches the result
 * under the label's entry. Later occurrences of the part therefore reuse the same accessors.
 * Entries are unique within one document, so a writer serves a single document.
 */
#include "PartGeometry.h"

#include <algorithm>

#include <RWMesh_FaceIterator.hxx>
#include <TopExp_Explorer.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XCAFPrs.hxx>
#include <XCAFPrs_IndexedDataMapOfShapeStyle.hxx>

#include "BufferArrays.h"
#include "Colour.h"
#include "EdgeLines.h"
#include "Finite.h"
#include "Names.h"

namespace ovra::cad {
namespace {

constexpr size_t kVertexFloats = 6;  // position, then normal
constexpr int kVertexStride = kVertexFloats * sizeof(float);

using FaceColours = std::map<const TopoDS_TShape*, Quantity_ColorRGBA>;

// The colours that the part gives some of its faces, directly or through a
// sub-shape, but not the part's own colour: the occurrence's colour, which
// the document explorer derives from the instance, the part and the parents,
// applies to the rest.
FaceColours ColoursOfFaces(const TDF_Label& part) {
  XCAFPrs_IndexedDataMapOfShapeStyle styles;
  XCAFPrs::CollectStyleSettings(part, TopLoc_Location(), styles);
  const TopoDS_Shape whole = XCAFDoc_ShapeTool::GetShape(part);
  FaceColours colours;
  // A face's own colour first, then those of the sub-shapes around it.
  for (const bool faces : {true, false}) {
    for (XCAFPrs_IndexedDataMapOfShapeStyle::Iterator style(styles); style.More(); style.Next()) {
      const TopoDS_Shape& shape = style.Key();
      // IsPartner ignores location and orientation, so the part's own shape is recognised, and its
      // colour skipped, however it is placed.
      if ((shape.ShapeType() == TopAbs_FACE) != faces || shape.IsPartner(whole) || !style.Value().IsSetColorSurf())
        continue;
      // emplace keeps an existing entry, so a face's own colour from the first pass survives a
      // surrounding shell's in the second. The TShape key ignores placement, which lets For find
      // the face again.
      for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next())
        colours.emplace(face.Current().TShape().get(), style.Value().GetColorSurfRGBA());
    }
  }
  return colours;
}

}  // namespace

// Faces of one colour while they are being collected; vertices holds six floats per vertex, and
// indices count from the group's first vertex.
struct GeometryWriter::Group {
  std::optional<Quantity_ColorRGBA> colour;
  std::vector<float> vertices;
  std::vector<uint32_t> indices;

  void AddFace(const RWMesh_FaceIterator& face) {
    // Taken before the nodes are appended, as the offset of this face's vertices. After a face of
    // 4 nodes it is 4, so the next face's lowest node becomes index 4. Nodes on a border between
    // faces are repeated, each with its own face's normal.
    const uint32_t first = static_cast<uint32_t>(vertices.size() / kVertexFloats);
    for (Standard_Integer n = face.NodeLower(); n <= face.NodeUpper(); ++n) {
      const gp_Pnt p = face.NodeTransformed(n);
      const gp_Dir d = face.NormalTransformed(n);
      for (double v : {p.X(), p.Y(), p.Z(), d.X(), d.Y(), d.Z()}) vertices.push_back(ToFloat(v));
    }
    for (Standard_Integer t = face.ElemLower(); t <= face.ElemUpper(); ++t) {
      // The oriented triangle has its corners swapped on a reversed face, so the winding agrees
      // with the normal.
      const Poly_Triangle triangle = face.TriangleOriented(t);
      for (int k = 1; k <= 3; ++k) indices.push_back(first + uint32_t(triangle.Value(k) - face.NodeLower()));
    }
  }
};

// The returned reference stays valid while further parts are added, since map insertion does not
// move elements.
const PartGeometry& GeometryWriter::For(const TDF_Label& part) {
  const std::string entry = LabelEntry(part);
  const auto found = m_parts.find(entry);
  if (found != m_parts.end()) return found->second;
  const FaceColours colours = ColoursOfFaces(part);
  std::vector<Group> groups;
  for (RWMesh_FaceIterator face(part, TopLoc_Location()); face.More(); face.Next()) {
    if (face.IsEmptyMesh()) continue;
    std::optional<Quantity_ColorRGBA> colour;
    const auto own = colours.find(face.Face().TShape().get());
    if (own != colours.end()) colour = own->second;
    // Compares the colours in stored form, so two that differ only before that conversion share a
    // group, which keeps the first one's colour.
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const Group& g) { return Stored(g.colour) == Stored(colour); });
    // insert may reallocate the vector, so the iterator is taken from its result.
    if (group == groups.end()) group = groups.insert(groups.end(), Group{colour, {}, {}});
    group->AddFace(face);
  }
  // Writing starts after the last face is collected: a NotFinite thrown by AddFace leaves the
  // buffer untouched and the part uncached.
  PartGeometry geometry = Write(groups);
  if (m_edges && !geometry.groups.empty()) geometry.edges = WriteEdges(part);
  return m_parts[entry] = std::move(geometry);
}

EdgeGroup GeometryWriter::WriteEdges(const TDF_Label& part) {
  const EdgeLines lines = BoundaryEdges(XCAFDoc_ShapeTool::GetShape(part));
  EdgeGroup written;
  // Returning before View leaves the accessors at -1 and adds no empty view to the buffer.
  if (lines.edges == 0) return written;
  const size_t count = lines.positions.size() / 3;
  const int view = m_buffer.View(lines.positions.data(), lines.positions.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
  std::vector<double> min, max;
  tool::PositionBounds(lines.positions.data(), count, 3, min, max);
  written.position = tool::AddAccessor(m_data, view, 0, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, count,
                                       std::move(min), std::move(max));
  written.indices = m_buffer.Indices(lines.indices, count);
  written.edges = lines.edges;
  // For calls this on a cache miss, so a part with many occurrences counts once.
  m_edgeCount += lines.edges;
  return written;
}

PartGeometry GeometryWriter::Write(const std::vector<Group>& groups) {
  PartGeometry part;
  for (const Group& group : groups) {
    const size_t count = group.vertices.size() / kVertexFloats;
    // One interleaved view serves both accessors: with a stride of 24 bytes, positions start at
    // byte 0 and normals at byte 12.
    const int view = m_buffer.View(group.vertices.data(), group.vertices.size() * sizeof(float),
                                   TINYGLTF_TARGET_ARRAY_BUFFER, kVertexStride);
    std::vector<double> min, max;
    tool::PositionBounds(group.vertices.data(), count, kVertexFloats, min, max);
    FaceGroup written;
    written.colour = group.colour;
    constexpr int kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT;
    written.position =
        tool::AddAccessor(m_data, view, 0, kFloat, TINYGLTF_TYPE_VEC3, count, std::move(min), std::move(max));
    written.normal = tool::AddAccessor(m_data, view, 3 * sizeof(float), kFloat, TINYGLTF_TYPE_VEC3, count);
    // The vertex count picks the index width: 65535 vertices still get 16-bit indices, 65536 get
    // 32-bit ones.
    written.indices = m_buffer.Indices(group.indices, count);
    part.groups.push_back(written);
  }
  return part;
}

}  // namespace ovra::cad
