// A command line the tool cannot run: one line saying why, then a hint to the
// help of the command that was being read.
#pragma once
#include <stdexcept>
#include <string>

namespace ovra::tool {

class Usage : public std::runtime_error {
public:
  // `command` is "convert" or "sample", or empty for the tool as a whole.
  explicit Usage(const std::string& reason, std::string command = "")
      : std::runtime_error(reason), command(std::move(command)) {}

  std::string command;
};

}  // namespace ovra::tool
