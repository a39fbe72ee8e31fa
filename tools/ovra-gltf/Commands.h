// The tool's two commands; each returns the exit code and throws Failure or Usage.
#pragma once
#include <string>
#include <vector>

namespace ovra::tool {

int RunSample(const std::vector<std::string>& args);
int RunConvert(const std::vector<std::string>& args);

}  // namespace ovra::tool
