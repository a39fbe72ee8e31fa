// Options given that do nothing for the inputs at hand: told, not refused.
#pragma once
#include <string>
#include <vector>

#include "Options.h"

namespace ovra::tool {

// One warning an option that some or all of `inputs` do not use (--unit for
// a STEP file, --jobs without -o), naming the first input it skips.
std::vector<std::string> IgnoredOptions(const ConvertCommand& command, const std::vector<std::string>& inputs);

}  // namespace ovra::tool
