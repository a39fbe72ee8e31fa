// Many inputs converted into one folder on a pool of threads, one document each.
#pragma once
#include <string>
#include <vector>

#include "BatchPlan.h"
#include "Host.h"
#include "Options.h"

namespace ovra::tool {

// Converts every item, printing a line for each (errors on standard error),
// one progress line on a terminal and a summary. Every good file is written
// whatever happens to the others. Returns 0, or 1 when any failed.
int RunBatch(Module& module, const ConvertCommand& command, const std::vector<BatchItem>& items);

}  // namespace ovra::tool
