// CAD assemblies (STEP, IGES) into a document's model, through the utilities only.
#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OVRAGLTFImportData.h"

namespace ovra::cad {

// The two exchange formats the reader takes. The caller tells which: the
// tool's table of input formats picks it by the file's extension.
enum class CadForm { Step, Iges };

struct CadOptions {
  CadForm form = CadForm::Step;
  // Chordal deflection as a fraction of each part's bounding-box diagonal.
  double linearDeflection = 0.001;
  // Largest angle between the normals of neighbouring mesh facets, in radians.
  double angularDeflection = 0.5;
  // Let the mesher tessellate the faces of a part on several threads.
  bool parallel = true;
  // Each part's boundary edges as lines in its mesh.
  bool edges = false;
};

// Called for each stage ("parsing": bytes of the file; "reading": the
// translation of its entities; "meshing": parts), with done out of total.
// While parsing it is called from a thread of its own, never at the same time
// as from the caller's.
using ProgressFn = std::function<void(const std::string& stage, uint64_t done, uint64_t total)>;

// What a conversion built: distinct parts and their triangles, and what the
// scene shows once every occurrence is placed.
struct CadStats {
  // The size of the coordinates' unit in metres, for the root's matrix.
  double metresPerUnit = 0.001;
  uint64_t parts = 0;
  uint64_t triangles = 0;
  uint64_t edges = 0;
  uint64_t placedPrimitives = 0;
  uint64_t placedTriangles = 0;
  // Parts with faces that yield no triangle, which no node shows, and what
  // the user should hear about: those parts, text the reader passed over.
  uint64_t leftOut = 0;
  std::vector<std::string> warnings;
};

// Reads `input`, tessellates every part once and builds the assembly into the
// model: nodes for assemblies, components and parts, further occurrences of a
// part as clones, materials per colour, part numbers as extras, the default
// camera on empty components. Returns the root node, which has no placement
// of its own: the caller gives it the unit (stats' metresPerUnit) and the up
// axis. Parts whose faces yield no triangle are left out with a warning.
// Throws the tool's Failure naming the file and the reason when the file
// cannot be read, holds no shape, has parts with faces but none that yields
// a triangle, or holds coordinates that are not finite, and its OutOfMemory
// when memory runs out.
int AddCadModel(std::shared_ptr<importData>& data, const std::string& input, const CadOptions& options,
                const ProgressFn& progress, CadStats* stats = nullptr);

// True when `error` is an allocation that failed: std::bad_alloc or Open
// CASCADE's Standard_OutOfMemory.
bool IsOutOfMemory(const std::exception_ptr& error);

}  // namespace ovra::cad
