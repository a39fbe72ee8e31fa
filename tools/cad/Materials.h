// One material per colour, shared by every primitive of that colour.
#pragma once
#include <map>
#include <memory>
#include <optional>

#include <Quantity_ColorRGBA.hxx>

#include "Colour.h"
#include "OVRAGLTFImportData.h"

namespace ovra::cad {

class Materials {
public:
  explicit Materials(std::shared_ptr<importData>& data) : m_data(data) {}

  // The material of `colour`, or the neutral default without one; added for
  // `node` when the colour is new, so that a colour with alpha below one
  // comes out blended. Components outside 0 to 1, which the readers' own
  // checks should never let through, are clamped here too (Stored).
  int For(const std::optional<Quantity_ColorRGBA>& colour, int node);
  // The one dark material of every part's edge lines.
  int Edges();

private:
  std::shared_ptr<importData>& m_data;
  std::map<StoredColour, int> m_byColour;
  int m_default = -1;
  int m_edges = -1;
};

}  // namespace ovra::cad
