// The triangles of each part in the model's buffer: indexed, with normals
// from the surface, grouped by the colour of the faces.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <Quantity_ColorRGBA.hxx>
#include <TDF_Label.hxx>

#include "BufferWriter.h"
#include "OVRAGLTFImportData.h"

namespace ovra::cad {

// Faces of one colour: accessors that every occurrence of the part shares.
struct FaceGroup {
  // The faces' own colour, if they have one; otherwise the occurrence's applies.
  std::optional<Quantity_ColorRGBA> colour;
  int position = -1;
  int normal = -1;
  int indices = -1;
};

// The part's boundary edges as lines; -1 without them.
struct EdgeGroup {
  int position = -1;
  int indices = -1;
  uint64_t edges = 0;
};

struct PartGeometry {
  std::vector<FaceGroup> groups;
  EdgeGroup edges;
};

class GeometryWriter {
public:
  // With `edges`, each part's boundary edges are written too.
  GeometryWriter(std::shared_ptr<importData>& data, bool edges) : m_data(data), m_edges(edges), m_buffer(data) {}

  // The part's geometry, written on the first request for its label. The part
  // must have been tessellated; faces without triangles are left out. Throws
  // NotFinite for a vertex or normal that a float cannot hold.
  const PartGeometry& For(const TDF_Label& part);
  // The edges of every part written so far, each part once.
  uint64_t EdgeCount() const { return m_edgeCount; }
  // Adds the buffer that holds every part's arrays, once the last is written.
  void Finish() { m_buffer.Finish(); }

private:
  struct Group;
  PartGeometry Write(const std::vector<Group>& groups);
  EdgeGroup WriteEdges(const TDF_Label& part);

  std::shared_ptr<importData>& m_data;
  bool m_edges;
  uint64_t m_edgeCount = 0;
  tool::BufferWriter m_buffer;
  std::map<std::string, PartGeometry> m_parts;
};

}  // namespace ovra::cad
