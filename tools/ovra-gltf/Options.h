// The commands of the tool and their options, as the command line gives them.
#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "WebOptions.h"

namespace CLI {
class App;
}

namespace ovra::tool {

enum class Unit { Millimetre, Centimetre, Metre, Inch };
enum class UpAxis { Y, Z };
enum class Verbosity { Quiet, Normal, Verbose };

struct ConvertOptions {
  // The input's unit when the command line names one; each format has its own
  // default (millimetres for STL; a CAD file's own unit).
  std::optional<Unit> unit;
  UpAxis up = UpAxis::Z;
  // Unwelded triangles with their facet normals instead of an indexed mesh.
  bool normals = false;
  // CAD tessellation: chordal deflection as a fraction of each part's size
  // (counted as at least a tenth of the model and at most 20 mm), and the
  // largest angle between neighbouring facets' normals in radians.
  double deflection = 0.001;
  double angle = 0.5;
  // The mesher on several threads; a worker under --max-memory meshes on one,
  // since the threads' library does not survive allocations that fail in them.
  bool parallelMeshing = true;
  // CAD input: the boundary edges of every face as lines.
  bool edges = false;
  // Draco compression or quantization of the written meshes.
  web::WebOptions web;
};

// What a worker process converting one file may take.
struct WorkerLimits {
  double timeoutSeconds = 0;  // 0 for none
  uint64_t memoryBytes = 0;   // its address space (RLIMIT_AS); 0 for none
};

// One `convert` command: either one input and its output file, or inputs
// (files and folders) converted into an output folder.
struct ConvertCommand {
  ConvertOptions options;
  std::vector<std::string> inputs;
  std::string output;            // the output file; empty in a batch
  std::string folder;            // the output folder of a batch (-o)
  std::string extension = ".glb";  // of a batch's outputs (--format)
  unsigned jobs = 0;             // threads of a batch; 0 for one per core
  WorkerLimits limits;
  bool recursive = true;         // a folder's subfolders too (--no-recursive)
  // The words after the program's name, as given: a worker process reads
  // them again for the options, whichever there are.
  std::vector<std::string> arguments;
  Verbosity verbosity = Verbosity::Normal;
  std::set<std::string> given;   // the long names of the options on the command line
};

struct SampleCommand {
  std::string output;
  Verbosity verbosity = Verbosity::Normal;
};

double MetresPer(Unit unit);

// The options of each command, one entry each, filled in when the command
// line is parsed; the positional arguments land in `positional`.
void AddConvertOptions(CLI::App& app, ConvertCommand& command, std::vector<std::string>& positional);
void AddSampleOptions(CLI::App& app, SampleCommand& command, std::vector<std::string>& positional);

// What the parser cannot say alone: how many files each form takes, and the
// output names. Throws Usage.
void FinishConvert(ConvertCommand& command, const CLI::App& app, std::vector<std::string> positional);
void FinishSample(SampleCommand& command, std::vector<std::string> positional);

}  // namespace ovra::tool
