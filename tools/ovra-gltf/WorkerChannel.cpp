#include "WorkerChannel.h"

#include <unistd.h>

#include <cerrno>

namespace ovra::tool {
namespace {

std::string Encode(const Message& message) {
  std::string line;
  for (const std::string& field : message) {
    if (!line.empty()) line += '\t';
    for (char c : field) {
      if (c == '\\') line += "\\\\";
      else if (c == '\t') line += "\\t";
      else if (c == '\n') line += "\\n";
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
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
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
  m_pending.erase(0, start);
  return true;
}

}  // namespace ovra::tool
