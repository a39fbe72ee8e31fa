#include "CadInput.h"

#include "CadModel.h"
#include "Output.h"
#include "RootTransform.h"

namespace ovra::tool {
namespace {

// The reader's stages on the terminal's line: reading as one percentage, its
// first half the parse (the bytes of the file), its second the translation
// (the reader's own indicator); each part as it is meshed.
cad::ProgressFn StageProgress(ProgressSink* progress) {
  if (!progress) return {};
  return [progress](const std::string& stage, uint64_t done, uint64_t total) {
    if (stage == "parsing") return (*progress)(done, 2 * total);
    if (stage != "meshing") return (*progress)(total + done, 2 * total);
    if (done < total) progress->Step("meshing " + std::to_string(done + 1) + " of " + Count(total, "part"));
  };
}

int ReadCad(std::shared_ptr<importData>& data, Conversion& conversion, cad::CadForm form) {
  const ConvertOptions& options = conversion.options;
  cad::CadOptions cadOptions;
  cadOptions.form = form;
  cadOptions.linearDeflection = options.deflection;
  cadOptions.angularDeflection = options.angle;
  cadOptions.parallel = options.parallelMeshing;
  cadOptions.edges = options.edges;
  ProgressSink* progress = conversion.progress;
  if (progress) progress->Step("reading " + conversion.input);
  cad::CadStats stats;
  const int root = cad::AddCadModel(data, conversion.input, cadOptions, StageProgress(progress), &stats);
  // The file states its length unit, which the reader has converted already.
  SetRootTransform(data, root, stats.metresPerUnit, options.up);
  conversion.summary = Count(stats.parts, "part") +
                       (stats.leftOut ? " (" + std::to_string(stats.leftOut) + " more left out)" : "") + ", " +
                       Count(stats.triangles, "triangle") +
                       (options.edges ? ", " + Count(stats.edges, "edge") : "") +
                       "; placed: " + Count(stats.placedPrimitives, "primitive") + ", " +
                       Count(stats.placedTriangles, "triangle");
  conversion.triangles = stats.placedTriangles;
  conversion.parts = stats.parts;
  conversion.leftOut = stats.leftOut;
  conversion.warnings.insert(conversion.warnings.end(), stats.warnings.begin(), stats.warnings.end());
  if (progress) progress->Step("writing " + conversion.output);
  return root;
}

}  // namespace

int ReadStep(std::shared_ptr<importData>& data, Conversion& conversion) {
  return ReadCad(data, conversion, cad::CadForm::Step);
}

int ReadIges(std::shared_ptr<importData>& data, Conversion& conversion) {
  return ReadCad(data, conversion, cad::CadForm::Iges);
}

}  // namespace ovra::tool
