/*
 * Reads an STL file into a triangle mesh, hands it to the model builder and then fills in the
 * conversion's summary, counts and warnings. A file that cannot be opened or parsed ends in a
 * Failure before the model is touched. The unit and up axis go into the root node's matrix, so the
 * coordinates are not rescaled here.
 */
#include "StlInput.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>

#include "Failure.h"
#include "NodeNames.h"
#include "Output.h"
#include "Preflight.h"
#include "RootTransform.h"
#include "StlMesh.h"

namespace ovra::tool {
namespace {

stl::Mesh ReadMesh(const Conversion& conversion) {
  std::ifstream in(conversion.input, std::ios::binary);
  if (!in) throw Failure(conversion.input, "cannot read: " + SystemReason(errno));
  stl::Mesh mesh;
  stl::Error error;
  stl::Progress progress;
  // Wrapped by reference, so that the reader reports to the caller's own sink and not to a copy.
  if (conversion.progress) progress = std::ref(*conversion.progress);
  if (!stl::Read(in, mesh, error, progress)) throw Failure(conversion.input, error.reason, error.place);
  return mesh;
}

std::string Summary(const stl::Mesh& mesh, const StlMeshStats& stats, bool normals) {
  std::string text = std::string(mesh.form == stl::Form::Ascii ? "ASCII" : "binary") + " STL, " +
                     Count(mesh.triangles, "triangle");
  if (mesh.solids.size() > 1) text += " in " + std::to_string(mesh.solids.size()) + " solids";
  // Unwelded output has three vertices a triangle and turns none, so neither count would add
  // anything.
  if (normals) return text + ", facet normals kept";
  text += ", " + std::to_string(stats.positions) + " positions";
  return stats.turned ? text + ", " + std::to_string(stats.turned) + " turned to match their normals" : text;
}

}  // namespace

int ReadStl(std::shared_ptr<importData>& data, Conversion& conversion) {
  stl::Mesh mesh = ReadMesh(conversion);
  const ConvertOptions& options = conversion.options;
  StlMeshStats stats;
  // This empties the mesh's vertex bytes; the lines below may use only its counts, form and
  // solids.
  const int root = AddStlMesh(data, mesh, FileNodeName(conversion.input), options.normals, stats);
  SetRootTransform(data, root, MetresPer(options.unit.value_or(Unit::Millimetre)), options.up);
  conversion.summary = Summary(mesh, stats, options.normals);
  conversion.triangles = mesh.triangles;
  // Counts solids even where they were merged into fewer nodes; a file that lists none still
  // counts as one part.
  conversion.parts = std::max<uint64_t>(1, mesh.solids.size());
  if (mesh.padding) {
    conversion.warnings.push_back(Count(mesh.padding, "byte") + " after the last of the " +
                                  Count(mesh.triangles, "triangle") + " the header announces, ignored");
  }
  // With 10001 solids, runs of 1000 give 11 nodes, the last holding a single solid.
  if (stats.merged) {
    conversion.warnings.push_back(std::to_string(mesh.solids.size()) + " solids merged into " +
                                  std::to_string(stats.nodes) + " nodes of up to " + std::to_string(kSolidsPerStlNode) +
                                  " solids each (more than " + std::to_string(kMaxSolidNodes) + " solids)");
  }
  return root;
}

}  // namespace ovra::tool
