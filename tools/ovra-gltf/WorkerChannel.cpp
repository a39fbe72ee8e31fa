/*
 * Turns a message into one line of text and back. Encode escapes tabs, line breaks and backslashes
 * inside fields, so a raw tab can only part fields and a raw line break can only end a message.
 * Send loops until the line is written, while MessageReader gathers bytes until a line is whole
 * and hands it to Decode.
 */
#include "WorkerChannel.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ovra::tool {
namespace {

// The escape of a character inside a field, or null for none.
const char* Escape(char c) { return c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : nullptr; }

std::string Encode(const Message& message) {
  std::string line;
  for (const std::string& field : message) {
    if (!line.empty()) line += '\t';
    for (char c : field) {
      if (const char* escaped = Escape(c)) line += escaped;
      else line += c;
    }
  }
  return line + '\n';
}

Message Decode(const std::string& line) {
  Message message(1);
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      message.emplace_back();
    } else if (c == '\\' && i + 1 < line.size()) {
      const char next = line[++i];
      // An escaped backslash falls through to the last case and yields itself; a lone backslash
      // ending the line is kept as it is.
      message.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    } else {
      message.back() += c;
    }
  }
  return message;
}

}  // namespace

bool Send(int fd, const Message& message) {
  const std::string line = Encode(message);
  for (size_t sent = 0; sent < line.size();) {
    const ssize_t n = ::write(fd, line.data() + sent, line.size() - sent);
    // A signal before any byte was written is no failure; a short write goes on from `sent`.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

size_t EncodeInto(char* buffer, size_t size, const char* const* fields, size_t count) {
  if (size < 2) return 0;
  size_t used = 0;
  bool full = false;
  const auto put = [&](const char* text, size_t length) {
    // An escape goes in whole or not at all, so a cut never splits one. With size 8, at most 7
    // bytes of text precede the line break.
    full = full || used + length > size - 1;  // room for the line's end stays
    if (full) return;
    std::memcpy(buffer + used, text, length);
    used += length;
  };
  for (size_t f = 0; f < count && !full; ++f) {
    if (f > 0) put("\t", 1);
    for (const char* c = fields[f]; *c && !full; ++c) {
      const char* escaped = Escape(*c);
      put(escaped ? escaped : c, escaped ? 2 : 1);
    }
  }
  buffer[used++] = '\n';
  return used;
}

bool MessageReader::ReadFrom(int fd, std::vector<Message>& messages) {
  char chunk[4096];
  ssize_t n;
  do n = ::read(fd, chunk, sizeof chunk);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  m_pending.append(chunk, static_cast<size_t>(n));
  size_t start = 0;
  for (size_t end; (end = m_pending.find('\n', start)) != std::string::npos; start = end + 1)
    messages.push_back(Decode(m_pending.substr(start, end - start)));
  // The unfinished tail waits for the next read: "step\ta\nst" gives one message and keeps "st".
  m_pending.erase(0, start);
  return true;
}

}  // namespace ovra::tool
