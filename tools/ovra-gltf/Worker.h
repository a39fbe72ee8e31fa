// One file converted in a worker process: the tool runs itself on the file,
// so that a reader that crashes, hangs or runs out of memory fails that file
// alone, and nothing the conversion held stays in the tool.
#pragma once
#include <string>

#include "Convert.h"
#include "Interrupt.h"

namespace ovra::tool {

// Converts as ConvertFile does, in a worker that reads the command's
// options, passing its progress on to `progress` (may be null). Throws
// Failure naming the cause when the worker fails, crashes, is killed or runs
// past the timeout; no output is left then. With `guard`, a signal that ends
// the tool ends the worker first.
Converted ConvertInWorker(const ConvertCommand& command, const std::string& input, const std::string& output,
                          ProgressSink* progress, RemoveOnInterrupt* guard = nullptr);

// ConvertInWorker for a format read in a worker (InputFormat::inWorker), else ConvertFile.
Converted ConvertInput(Module& module, const ConvertCommand& command, const std::string& input,
                       const std::string& output, ProgressSink* progress, RemoveOnInterrupt* guard = nullptr);

}  // namespace ovra::tool
