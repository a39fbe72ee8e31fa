#include "Preflight.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "Failure.h"

namespace ovra::tool {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& path, const std::string& what, int error) {
  throw Failure(path, what + ": " + SystemReason(error));
}

// 0, or why the process may not write in `folder`.
int WritableFolder(const std::string& folder) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) return errno;
  if (!S_ISDIR(status.st_mode)) return ENOTDIR;
  return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

}  // namespace

std::string SystemReason(int error) { return std::generic_category().message(error); }

void CheckInput(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) Fail(path, "cannot read", errno);
  struct stat status {};
  const int error = ::fstat(fd, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
  ::close(fd);
  if (error != 0) Fail(path, "cannot read", error);
}

void CheckOutputFile(const std::string& path) {
  struct stat status {};
  // Answers a name too long, a file in a folder's place and a folder that may
  // not be searched; a missing target is what a save makes.
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) Fail(path, "cannot write", EISDIR);
    if (::access(path.c_str(), W_OK) != 0) Fail(path, "cannot write", errno);
  } else if (errno != ENOENT) {
    Fail(path, "cannot write", errno);
  }
  const fs::path folder = fs::path(path).has_parent_path() ? fs::path(path).parent_path() : fs::path(".");
  if (const int error = WritableFolder(folder.string()); error != 0) Fail(path, "cannot write", error);
}

void CheckOutputFolder(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec && ec != std::errc::file_exists) Fail(folder, "cannot make the folder", ec.value());
  if (const int error = WritableFolder(folder); error != 0) Fail(folder, "cannot write in the folder", error);
}

}  // namespace ovra::tool
