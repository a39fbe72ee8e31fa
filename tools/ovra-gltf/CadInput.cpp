#include "CadInput.h"

#include "CadModel.h"
#include "RootTransform.h"

namespace ovra::tool {

int ReadCad(std::shared_ptr<importData>& data, Conversion& conversion) {
  const ConvertOptions& options = conversion.options;
  cad::CadOptions cadOptions;
  cadOptions.linearDeflection = options.deflection;
  cadOptions.angularDeflection = options.angle;
  const auto& progress = conversion.progress;
  cad::CadStats stats;
  const int root = cad::AddCadModel(
      data, conversion.input, cadOptions,
      [&progress](const std::string&, uint64_t done, uint64_t total) {
        if (progress) progress(done, total);
      },
      &stats);
  // The file states its length unit, which the reader has converted already.
  SetRootTransform(data, root, stats.metresPerUnit, options.up);
  conversion.summary = std::to_string(stats.parts) + " parts, " + std::to_string(stats.triangles) +
                       " triangles; placed: " + std::to_string(stats.placedPrimitives) + " primitives, " +
                       std::to_string(stats.placedTriangles) + " triangles";
  return root;
}

}  // namespace ovra::tool
