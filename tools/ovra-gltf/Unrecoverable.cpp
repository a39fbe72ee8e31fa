#include "Unrecoverable.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#if OVRA_WITH_CAD
#include "CadModel.h"
#endif
#include "Interrupt.h"
#include "WorkerChannel.h"

namespace ovra::tool {
namespace {

// Filled before anything can fail, so that the handler, which runs when
// memory may have run out, allocates nothing.
char g_input[PATH_MAX];
int g_replyFd = -1;
std::atomic<bool> g_ending{false};
char g_reason[PATH_MAX + 512];
char g_line[2 * sizeof g_reason + 64];

// Open CASCADE's own failed allocations count too, where it is built in.
bool IsOutOfMemory(const std::exception_ptr& error) {
#if OVRA_WITH_CAD
  return cad::IsOutOfMemory(error);
#else
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
#endif
}

// What the exception under way says, if any; its type tells a failed allocation.
const char* Describe(bool& outOfMemory) {
  outOfMemory = false;
  const std::exception_ptr current = std::current_exception();
  if (!current) return "";
  if (IsOutOfMemory(current)) {
    outOfMemory = true;
    return "";
  }
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
  }
  return "";
}

void WriteAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

[[noreturn]] void OnTerminate() {
  // Several of the mesher's threads may fail at once: one line, from the first.
  if (g_ending.exchange(true)) {
    for (;;) ::pause();
  }
  bool outOfMemory = false;
  const char* what = Describe(outOfMemory);
  const char* file = g_input[0] ? g_input : "the file";
  // The worker's answer names the file in its reason, as the tool's own line does.
  if (outOfMemory) std::snprintf(g_reason, sizeof g_reason, "not enough memory to convert %s", file);
  else std::snprintf(g_reason, sizeof g_reason, "%s: stopped by an error that cannot be recovered from%s%.400s", file,
                     *what ? ": " : "", what);
  RemoveGuardedOutput();
  if (g_replyFd >= 0) {
    const char* fields[] = {"failed", "", "", g_reason};
    WriteAll(g_replyFd, g_line, EncodeInto(g_line, sizeof g_line, fields, 4));
  } else {
    const int length = std::snprintf(g_line, sizeof g_line, "ovra-gltf: %s\n", g_reason);
    WriteAll(STDERR_FILENO, g_line, std::min(sizeof g_line - 1, static_cast<size_t>(std::max(length, 0))));
  }
  ::_exit(1);
}

}  // namespace

void InstallTerminateHandler() { std::set_terminate(OnTerminate); }

ConvertingFile::ConvertingFile(const std::string& input, int replyFd) {
  std::snprintf(g_input, sizeof g_input, "%s", input.c_str());
  g_replyFd = replyFd;
}

ConvertingFile::~ConvertingFile() {
  g_input[0] = '\0';
  g_replyFd = -1;
}

}  // namespace ovra::tool
