// The options of `ovra-gltf convert`, as every input reader receives them.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace ovra::tool {

enum class Unit { Millimetre, Centimetre, Metre, Inch };
enum class UpAxis { Y, Z };

struct ConvertOptions {
  // The input's unit when the command line names one; each format has its own
  // default (millimetres for STL; a CAD file's own unit).
  std::optional<Unit> unit;
  UpAxis up = UpAxis::Z;
  // Unwelded triangles with their facet normals instead of an indexed mesh.
  bool normals = false;
  // CAD tessellation: chordal deflection as a fraction of each part's size,
  // and the largest angle between neighbouring facets' normals in radians.
  double deflection = 0.001;
  double angle = 0.5;
};

// One `convert` command: either one input and its output file, or inputs
// (files and folders) converted into an output folder.
struct ConvertCommand {
  ConvertOptions options;
  std::vector<std::string> inputs;
  std::string output;   // the output file; empty in a batch
  std::string folder;   // the output folder of a batch (-o)
  unsigned jobs = 0;    // threads of a batch; 0 for one per core
};

double MetresPer(Unit unit);

// The arguments after "convert". Throws Usage.
ConvertCommand ParseConvert(const std::vector<std::string>& args);

}  // namespace ovra::tool
