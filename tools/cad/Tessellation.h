// Meshing each part once with the incremental mesher.
#pragma once
#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>

#include "CadModel.h"
#include "CadReader.h"

namespace ovra::cad {

struct PartShape {
  std::string name;
  std::string entry;  // its label's (LabelEntry)
  TopoDS_Shape shape;
};

// What the deflection of each part is measured against.
struct ModelScale {
  double size = 0;  // the bounding-box diagonal of every top-level shape as placed, 0 for none
  double metresPerUnit = 0.001;
};
ModelScale ScaleOf(const CadDocument& cad);

// The chordal deflection for a part of bounding-box diagonal `partSize`: a
// fraction of the part's size, where a part counts as at least a tenth of
// the whole model (a part tiny beside the model is not meshed finer than
// the model needs) and at most 20 mm (a large part keeps the detail of the
// parts beside it; on real parts libraries this keeps each file within a
// factor of 3 of Open CASCADE's triangles at 0.01 mm).
double PartDeflection(double fraction, double partSize, const ModelScale& model);

// Tessellates every part, and returns those with faces that yield no
// triangle, for leaving out. Throws the tool's Failure naming `input` when
// parts have faces but none yields a triangle.
std::vector<PartShape> Tessellate(const std::vector<PartShape>& parts, const ModelScale& model,
                                  const CadOptions& options, const std::string& input, const ProgressFn& progress);

}  // namespace ovra::cad
