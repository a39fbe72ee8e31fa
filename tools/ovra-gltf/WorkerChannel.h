// Messages between the tool and its worker processes over pipes: one line a
// message, its fields separated by tabs, tabs, line breaks and backslashes
// inside a field escaped, so that any path or text travels whole.
#pragma once
#include <string>
#include <vector>

namespace ovra::tool {

using Message = std::vector<std::string>;  // the kind first: "done", "failed", ...

// Writes the whole message to `fd`; false when the other end is gone.
bool Send(int fd, const Message& message);

// The message of `fields` as Send writes it, into `buffer` (cut to fit, and
// still one line), for a handler that may not allocate. Returns its length.
size_t EncodeInto(char* buffer, size_t size, const char* const* fields, size_t count);

// Splits what arrives on a pipe into messages.
class MessageReader {
public:
  // Reads what `fd` has now (once) and adds the messages it completes to
  // `messages`. False at the end of the stream or on an error.
  bool ReadFrom(int fd, std::vector<Message>& messages);

private:
  std::string m_pending;
};

}  // namespace ovra::tool
