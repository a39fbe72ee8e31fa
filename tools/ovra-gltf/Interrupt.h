// The tool's output, removed again when SIGINT or SIGTERM ends a run.
#pragma once
#include <string>

namespace ovra::tool {

// While it lives, SIGINT and SIGTERM first remove `path`, then end the
// process as the signal would have. Only a file this run makes counts: when
// something stands at `path` already, nothing is armed, since a save leaves
// such a file whole until it replaces it. The module itself never leaves a
// part of a file under the output's name, so what goes is an output that a
// run, interrupted later, did not finish with. One at a time.
class RemoveOnInterrupt {
public:
  explicit RemoveOnInterrupt(const std::string& path);
  ~RemoveOnInterrupt();
  RemoveOnInterrupt(const RemoveOnInterrupt&) = delete;
  RemoveOnInterrupt& operator=(const RemoveOnInterrupt&) = delete;

private:
  bool m_armed = false;
};

}  // namespace ovra::tool
