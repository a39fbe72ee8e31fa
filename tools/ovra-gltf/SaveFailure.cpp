/*
 * Examines a target path after a failed save and words the first cause it finds. WhyNotSaved goes
 * from lengths to the folder, then to a folder at the target itself, and last to space; the
 * helpers return an empty string when they find nothing. SpaceProblem relies on FolderProblem
 * having passed the folder first. The answer describes the file system at the time of the call,
 * not at the moment the save failed.
 */
#include "SaveFailure.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>

namespace ovra::tool {
namespace {

namespace fs = std::filesystem;

// The longest name a folder entry may have; of an existing folder its file
// system's own limit.
size_t LongestName(const fs::path& folder) {
  errno = 0;
  const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  // pathconf gives -1 for a folder that is missing or has no fixed limit; NAME_MAX then serves.
  return longest > 0 ? static_cast<size_t>(longest) : NAME_MAX;
}

std::string TooLong(const fs::path& path, const fs::path& folder) {
  // PATH_MAX counts the closing null, so the longest usable path is one byte shorter.
  if (path.native().size() >= PATH_MAX) {
    return "the path is too long (" + std::to_string(path.native().size()) + " bytes; at most " +
           std::to_string(PATH_MAX - 1) + ")";
  }
  const size_t longest = LongestName(folder);
  for (const fs::path& part : path) {
    // Lengths are in bytes: 100 characters of three UTF-8 bytes each count as 300.
    if (part.native().size() > longest) {
      return "the name \"" + part.string().substr(0, 24) + "...\" is too long (" + std::to_string(part.native().size()) +
             " bytes; the file system allows " + std::to_string(longest) + ")";
    }
  }
  return "";
}

std::string FolderProblem(const fs::path& folder) {
  std::error_code ec;
  const fs::file_status status = fs::status(folder, ec);
  if (status.type() == fs::file_type::not_found) return "the folder " + folder.string() + " does not exist";
  if (status.type() != fs::file_type::directory) return folder.string() + " is not a folder";
  // Making an entry in a folder takes search permission as well as write permission.
  if (::access(folder.c_str(), W_OK | X_OK) == 0) return "";
  // errno is still the one from access(); a call put in between could change it.
  if (errno == EROFS) return "the folder " + folder.string() + " is on a read-only file system";
  return "no permission to write in the folder " + folder.string();
}

// Asked only of a folder that access() has found writable, which a read-only
// file system never is: what is left to fail is space.
std::string SpaceProblem(const fs::path& folder, uint64_t bytes) {
  struct statvfs space {};
  if (::statvfs(folder.c_str(), &space) != 0) return "";
  // Blocks open to unprivileged processes, in units of f_frsize; widened first so the product does
  // not overflow a 32-bit type.
  const uint64_t free = uint64_t(space.f_bavail) * space.f_frsize;
  if (space.f_favail == 0) return "no space left on the device (no free file entries)";
  if (free >= bytes) return "";
  // Free space rounds down and the need rounds up, so the two figures never look equal: 1100 bytes
  // free for 1200 reads as 1 KiB against 2.
  return "no space left on the device (" + std::to_string(free / 1024) + " KiB free, the file needs about " +
         std::to_string(bytes / 1024 + 1) + " KiB)";
}

}  // namespace

std::string WhyNotSaved(const std::string& path, uint64_t bytes) {
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  // Both checks run before the loop starts; their order only settles which cause is reported when
  // both find one.
  for (const std::string& cause : {TooLong(target, folder), FolderProblem(folder)}) {
    if (!cause.empty()) return cause;
  }
  if (fs::is_directory(target, ec)) return "a folder of that name is in the way";
  const std::string space = SpaceProblem(folder, bytes);
  return space.empty() ? "the module could not write it (is the file system failing?)" : space;
}

}  // namespace ovra::tool
