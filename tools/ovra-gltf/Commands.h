// The tool's two commands; each returns the exit code and throws Failure or Usage.
#pragma once
#include "Options.h"

namespace ovra::tool {

int RunSample(const SampleCommand& command);
int RunConvert(const ConvertCommand& command);

}  // namespace ovra::tool
