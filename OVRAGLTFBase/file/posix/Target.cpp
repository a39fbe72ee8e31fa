#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>

#include "ReplacingFile.h"

namespace ovra::file {
namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

// A folder opened for reading so that it can be synced; one that may be
// searched but not read is still a place to write in.
int OpenFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 || errno != EACCES) return fd;
  return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The link's text and owner, both read through one descriptor of the link
// itself, so that a link swapped in between cannot lend its text to another's owner.
bool ReadLink(int folder, const std::string& name, std::string& text, uid_t& owner) {
  const Descriptor link(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!link.IsOpen()) return false;
  struct stat status {};
  std::string buffer(PATH_MAX, '\0');
  const ssize_t length = ::fstat(link.Get(), &status) == 0 && S_ISLNK(status.st_mode)
                             ? ::readlinkat(link.Get(), "", buffer.data(), buffer.size())
                             : -1;
  if (length <= 0 || size_t(length) >= buffer.size()) {
    if (length > 0) errno = ENAMETOOLONG;
    return false;
  }
  text.assign(buffer.data(), size_t(length));
  owner = status.st_uid;
  return true;
}

// A link of another user is followed only into what that user owns (the file
// it names, or for a dangling link the folder the file would be created in),
// so a link planted by someone who may write the folder cannot make the save
// write where that user could not.
bool MayFollowInto(uid_t linkOwner, int folder, const Target& entry) {
  if (linkOwner == ::geteuid()) return true;
  if (entry.exists) return entry.status.st_uid == linkOwner;
  struct stat status {};
  return ::fstat(folder, &status) == 0 && status.st_uid == linkOwner;
}

}  // namespace

bool IsShared(int folder) {
  struct stat status {};
  if (::fstat(folder, &status) != 0) return true;
  if (status.st_uid != ::geteuid() && status.st_uid != 0) return true;
  return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0;
}

bool Target::Locate(const std::string& path) {
  std::filesystem::path current(path);
  // The path as given is the caller's own; only links hand the choice to their owners.
  uid_t linkOwner = ::geteuid();
  for (int links = 0; links <= kMaxLinks; ++links) {
    folder.Reset();
    name = current.filename().string();
    const std::filesystem::path parent = current.has_parent_path() ? current.parent_path() : ".";
    // A path ending in a slash names a folder, which a file cannot replace.
    if (name.empty() || name == "." || name == "..") {
      errno = EISDIR;
      return false;
    }
    folderPath = parent.string();
    folder.Reset(OpenFolder(folderPath));
    if (!folder.IsOpen()) return false;
    exists = ::fstatat(folder.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) return false;
    if (!MayFollowInto(linkOwner, folder.Get(), *this)) {
      errno = EACCES;  // as the kernel answers for a link it protects
      return false;
    }
    if (!exists || !S_ISLNK(status.st_mode)) return true;

    std::string text;
    if (!ReadLink(folder.Get(), name, text, linkOwner)) return false;
    current = std::filesystem::path(text).is_absolute() ? std::filesystem::path(text) : parent / text;
  }
  errno = ELOOP;
  return false;
}

}  // namespace ovra::file
