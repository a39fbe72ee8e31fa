// Errors no handler can catch: an exception thrown while another unwinds, or
// one that leaves a library's own thread (the mesher's). They end the
// process, but with the file's failure line instead of an abort.
#pragma once
#include <string>

namespace ovra::tool {

// Installs the terminate handler: it names the file under way ("not enough
// memory to convert FILE" for an allocation that failed), removes the output
// a RemoveOnInterrupt guards, and exits with 1.
void InstallTerminateHandler();

// While it lives, a terminate names `input`: on standard error, or as a
// worker's "failed" message on `replyFd`. One at a time; a batch's threads
// set none, and their line then names no file.
class ConvertingFile {
public:
  explicit ConvertingFile(const std::string& input, int replyFd = -1);
  ~ConvertingFile();
  ConvertingFile(const ConvertingFile&) = delete;
  ConvertingFile& operator=(const ConvertingFile&) = delete;
};

}  // namespace ovra::tool
