// The files a batch converts and the names it writes them under.
#pragma once
#include <string>
#include <vector>

#include "Options.h"

namespace ovra::tool {

struct BatchItem {
  std::string input, output;
};

// Each input file as given, written as OUTDIR/NAME.EXT; each folder's files
// of a known format, sorted, and with `recursive` those of its subfolders
// too, each written into the same subfolder under OUTDIR. Files that would
// write the same output keep their input's extension in its name
// (X.stp.glb, X.igs.glb), each such group named in `notes`. Throws Usage when
// a folder holds none, or when two inputs would still write the same output.
std::vector<BatchItem> PlanBatch(const ConvertCommand& command, std::vector<std::string>& notes);

}  // namespace ovra::tool
