// The tool's command line: its commands, their help, the version, and every
// usage error as one line.
#pragma once
#include <string>

#include "Options.h"

namespace ovra::tool {

struct CommandLine {
  enum class Command { Text, Sample, Convert };
  Command command = Command::Text;
  std::string text;  // help or version, for standard output
  SampleCommand sample;
  ConvertCommand convert;
};

// Throws Usage.
CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace ovra::tool
