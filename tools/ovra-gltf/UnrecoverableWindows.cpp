// Unrecoverable.h on Windows, where every file is converted in the tool
// itself: the failure line names the file and goes to standard error.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "Interrupt.h"
#include "Unrecoverable.h"

namespace ovra::tool {
namespace {

std::string g_input;

[[noreturn]] void OnTerminate() {
  const char* file = g_input.empty() ? "the file" : g_input.c_str();
  bool outOfMemory = false;
  std::string what;
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    } catch (const std::exception& error) {
      what = error.what();
    } catch (...) {
    }
  }
  RemoveGuardedOutput();
  if (outOfMemory) std::fprintf(stderr, "ovra-gltf: not enough memory to convert %s\n", file);
  else std::fprintf(stderr, "ovra-gltf: %s: stopped by an error that cannot be recovered from%s%.400s\n", file,
                    what.empty() ? "" : ": ", what.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

void InstallTerminateHandler() { std::set_terminate(OnTerminate); }

// No worker answers on Windows: `replyFd` is never given.
ConvertingFile::ConvertingFile(const std::string& input, int) { g_input = input; }

ConvertingFile::~ConvertingFile() { g_input.clear(); }

}  // namespace ovra::tool
