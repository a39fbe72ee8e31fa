#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "ReplacingFile.h"

namespace ovra::file {
namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";

// Access control lists: leaving one out would open or close the file to others.
bool IsAcl(const std::string& name) { return name.rfind("system.posix_acl_", 0) == 0 || name == "system.nfs4_acl"; }

// A file system without extended attributes has none to carry.
bool HasNone(int error) { return error == ENOTSUP; }

// What `read` (a call asked for the size with no buffer, then for the bytes)
// gives, asked again while the value grows in between.
template <typename Read>
bool ReadWhole(std::string& value, Read read) {
  for (;;) {
    const ssize_t size = read(nullptr, 0);
    if (size < 0) return false;
    value.resize(size_t(size));
    const ssize_t got = read(value.data(), value.size());
    if (got >= 0) {
      value.resize(size_t(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

bool ListNames(int fd, std::vector<std::string>& names) {
  std::string list;
  if (!ReadWhole(list, [fd](char* buffer, size_t size) { return ::flistxattr(fd, buffer, size); }))
    return HasNone(errno);
  for (size_t at = 0; at < list.size();) {
    const size_t end = std::min(list.find('\0', at), list.size());
    if (end > at) names.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return true;
}

}  // namespace

int CarryAttributes(int from, int to) {
  std::vector<std::string> names;
  if (!ListNames(from, names)) return errno;
  bool accessAcl = false;
  for (const std::string& name : names) {
    std::string value;
    const bool read = ReadWhole(value, [&](char* buffer, size_t size) {
      return ::fgetxattr(from, name.c_str(), buffer, size);
    });
    // Gone meanwhile, or one the process may not read: nothing to carry.
    if (!read && (errno == ENODATA || !IsAcl(name))) continue;
    if (!read) return errno;
    accessAcl |= name == kAccessAcl;
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0 && IsAcl(name)) return errno;
  }
  // The new file took its folder's default ACL, which the old one did not have.
  if (!accessAcl && ::fremovexattr(to, kAccessAcl) != 0 && errno != ENODATA && !HasNone(errno)) return errno;
  return 0;
}

}  // namespace ovra::file
