// The worker process: converts the one file its request names, answers with
// the result and dies alone when the reader crashes.
#pragma once

namespace ovra::tool {

// Reads the request on its command line, converts on a thread with a large
// stack, answers on kReplyFd. Returns the exit code: 0 written, 1 refused,
// 2 for a command line that is no request.
int RunWorker(int argc, const char* const* argv);

}  // namespace ovra::tool
