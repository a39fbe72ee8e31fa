// What the tool and a worker process say to each other. The tool hands the
// worker on its command line the file to convert, where to write it, and the
// tool's own command line, which the worker reads again for the options. The
// worker answers on descriptor kReplyFd with WorkerChannel's messages: "step"
// and "progress" as it goes, "warning"s, then "done" with its result, or
// "failed" with the tool's error line, or "fault" from its fault handler.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "Convert.h"
#include "WorkerChannel.h"

namespace ovra::tool {

// The tool runs itself as `ovra-gltf worker PID IN OUT WORDS...` (not a command for users).
constexpr const char* kWorkerCommand = "worker";
constexpr int kReplyFd = 3;

struct WorkerRequest {
  pid_t parent = 0;  // the tool, whose end ends the worker
  std::string input, output;
  std::vector<std::string> arguments;  // the tool's command line after its name
};

// The worker's words after the program's name, its command first.
std::vector<std::string> WorkerArguments(const WorkerRequest& request);
// The request of a worker's command line; nullopt-like false when it is none.
bool ParseWorkerArguments(int argc, const char* const* argv, WorkerRequest& request);

// The result of a conversion that wrote its file, and back; the header's
// entries travel as messages of their own.
Message DoneMessage(const Converted& converted);
void TakeDone(const Message& message, Converted& converted);

}  // namespace ovra::tool
