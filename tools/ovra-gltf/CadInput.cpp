#include "CadInput.h"

#include "CadModel.h"
#include "RootTransform.h"

namespace ovra::tool {
namespace {

std::string Count(uint64_t n, const std::string& noun) { return std::to_string(n) + " " + noun + (n == 1 ? "" : "s"); }

}  // namespace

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
  conversion.summary = Count(stats.parts, "part") + ", " + Count(stats.triangles, "triangle") +
                       "; placed: " + Count(stats.placedPrimitives, "primitive") + ", " +
                       Count(stats.placedTriangles, "triangle");
  return root;
}

}  // namespace ovra::tool
