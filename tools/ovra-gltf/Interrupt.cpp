#include "Interrupt.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace ovra::tool {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

// Written before the handler is installed and read only by it, which may
// call nothing but async-signal-safe functions.
char g_path[PATH_MAX];
struct sigaction g_previous[2];

void RemoveAndEnd(int signal) {
  ::unlink(g_path);
  // SA_RESETHAND has put the default action back; it ends the process once
  // the handler returns.
  ::raise(signal);
}

}  // namespace

RemoveOnInterrupt::RemoveOnInterrupt(const std::string& path) {
  struct stat status {};
  if (path.empty() || path.size() >= sizeof g_path || ::lstat(path.c_str(), &status) == 0 || errno != ENOENT) return;
  std::memcpy(g_path, path.c_str(), path.size() + 1);
  struct sigaction action {};
  action.sa_handler = RemoveAndEnd;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  for (size_t i = 0; i < 2; ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);
  m_armed = true;
}

RemoveOnInterrupt::~RemoveOnInterrupt() {
  if (!m_armed) return;
  for (size_t i = 0; i < 2; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
}

}  // namespace ovra::tool
