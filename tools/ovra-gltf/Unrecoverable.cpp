#include "Unrecoverable.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "CadModel.h"
#include "Interrupt.h"

namespace ovra::tool {
namespace {

// Filled before anything can fail, so that the handler, which runs when
// memory may have run out, allocates nothing.
char g_input[PATH_MAX];
std::atomic<bool> g_ending{false};

// What the exception under way, if any, says; its type tells running out of memory.
const char* Describe(bool& outOfMemory) {
  outOfMemory = false;
  const std::exception_ptr current = std::current_exception();
  if (!current) return "";
  if (cad::IsOutOfMemory(current)) {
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

[[noreturn]] void OnTerminate() {
  // Several of the mesher's threads may fail at once: one line, from the first.
  if (g_ending.exchange(true)) {
    for (;;) ::pause();
  }
  bool outOfMemory = false;
  const char* what = Describe(outOfMemory);
  static char line[PATH_MAX + 512];
  const char* file = g_input[0] ? g_input : "";
  const char* colon = g_input[0] ? ": " : "";
  if (outOfMemory) {
    std::snprintf(line, sizeof line, "ovra-gltf: not enough memory to convert %s\n", g_input[0] ? g_input : "the file");
  } else {
    std::snprintf(line, sizeof line, "ovra-gltf: %s%sstopped by an error that cannot be recovered from%s%.400s\n",
                  file, colon, *what ? ": " : "", what);
  }
  RemoveGuardedOutput();
  const ssize_t written = ::write(STDERR_FILENO, line, std::strlen(line));
  (void)written;  // nothing is left to tell anyone else
  ::_exit(1);
}

}  // namespace

void InstallTerminateHandler() { std::set_terminate(OnTerminate); }

ConvertingFile::ConvertingFile(const std::string& input) {
  std::snprintf(g_input, sizeof g_input, "%s", input.c_str());
}

ConvertingFile::~ConvertingFile() { g_input[0] = '\0'; }

}  // namespace ovra::tool
