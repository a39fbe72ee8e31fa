// The triangles of each part in the model's buffer: indexed, with normals
// from the surface, grouped by the colour of the faces.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <Quantity_ColorRGBA.hxx>
#include <TDF_Label.hxx>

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

struct PartGeometry {
  std::vector<FaceGroup> groups;
};

class GeometryWriter {
public:
  explicit GeometryWriter(std::shared_ptr<importData>& data) : m_data(data) {}

  // The part's geometry, written on the first request for its label. The part
  // must have been tessellated; faces without triangles are left out.
  const PartGeometry& For(const TDF_Label& part);

private:
  struct Group;
  PartGeometry Write(const std::vector<Group>& groups);
  int Indices(const std::vector<uint32_t>& indices, size_t vertices);
  int Append(const void* bytes, size_t size, int stride, int target);

  std::shared_ptr<importData>& m_data;
  int m_buffer = -1;
  std::map<std::string, PartGeometry> m_parts;
};

}  // namespace ovra::cad
