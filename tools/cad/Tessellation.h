// Meshing each part once with the incremental mesher.
#pragma once
#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>

#include "CadModel.h"

namespace ovra::cad {

struct PartShape {
  std::string name;
  TopoDS_Shape shape;
};

// Tessellates every part with a chordal deflection relative to its size. Throws
// the tool's Failure naming `input` when a part with faces yields no triangle.
void Tessellate(const std::vector<PartShape>& parts, const CadOptions& options, const std::string& input,
                const ProgressFn& progress);

}  // namespace ovra::cad
