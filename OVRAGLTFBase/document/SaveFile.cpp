#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>

#include "SaveInternal.h"

namespace ovra::document {
namespace {

constexpr int kAttempts = 16;

uint64_t RandomNumber() {
  try {
    std::random_device device;
    return (uint64_t(device()) << 32) ^ device();
  } catch (const std::exception&) {
    // Uniqueness comes from O_EXCL and linkat; randomness only saves retries.
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}

// Hidden and named after the target, so that a file left by a killed save
// says whose it is; the target's part is cut (at a character) to fit NAME_MAX.
std::string TemporaryName(const std::string& target) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(RandomNumber()));
  size_t keep = std::min(target.size(), size_t(NAME_MAX) - 1 - std::strlen(suffix));
  while (keep > 0 && keep < target.size() && (static_cast<unsigned char>(target[keep]) & 0xC0) == 0x80) --keep;
  return "." + target.substr(0, keep) + suffix;
}

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// linkat names an unnamed file through /proc, which must show this very file.
bool CanBeNamed(int fd) {
  struct stat viaProc {}, direct {};
  return ::stat(DescriptorPath(fd).c_str(), &viaProc) == 0 && ::fstat(fd, &direct) == 0 &&
         viaProc.st_dev == direct.st_dev && viaProc.st_ino == direct.st_ino;
}

// What open(O_TMPFILE) returns where the kernel or the file system lacks it.
bool LacksUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// The folder takes no new file, or the new file cannot get the old one's
// owner; the target itself may still be written.
bool CannotCreateBeside(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// A file mounted over its name (a bind mount) cannot be renamed over.
bool IsMountPoint(const Target& target) {
  struct stat folder {};
  if (::fstat(target.folder, &folder) == 0 && folder.st_dev != target.status.st_dev) return true;
  struct statx status {};
  if (::statx(target.folder, target.name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &status) != 0)
    return false;
  return (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (status.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

// Another name of the file would keep the old bytes; a device or FIFO is not
// a file to put a new one in place of. No link at all: another save has just
// replaced the file that was looked at.
bool IsReplaceable(const Target& target) {
  return S_ISREG(target.status.st_mode) && target.status.st_nlink <= 1 && !IsMountPoint(target);
}

}  // namespace

ReplacingFile::ReplacingFile() : m_stream(nullptr) {}

ReplacingFile::~ReplacingFile() {
  m_stream.rdbuf(nullptr);
  Discard();
}

bool ReplacingFile::Open(const std::string& path) {
  if (!m_target.Locate(path)) return false;
  if (!m_target.exists) {
    // The mode 0666 lets the umask decide, as for any file the process creates.
    if (const int error = CreateBeside(0666, nullptr); error != 0) return Fail(error);
  } else if (S_ISDIR(m_target.status.st_mode)) {
    return Fail(EISDIR);
  } else if (!IsReplaceable(m_target)) {
    if (!OpenInPlace()) return false;
  } else {
    // A file that forbids this process to write it is not replaced either.
    if (::faccessat(m_target.folder, m_target.name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
      return false;
    // Private until it has the old file's mode.
    const int error = CreateBeside(0600, &m_target.status);
    if (error != 0 && !CannotCreateBeside(error)) return Fail(error);
    if (error != 0 && !OpenInPlace()) return false;
  }
  m_buffer = std::make_unique<DescriptorBuffer>(m_fd);
  m_stream.rdbuf(m_buffer.get());
  return true;
}

// 0 or the errno that stopped it; the new file is then gone again.
int ReplacingFile::CreateBeside(mode_t mode, const struct stat* original) {
  m_fd = ::openat(m_target.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (m_fd >= 0 && !CanBeNamed(m_fd)) {
    ::close(m_fd);
    m_fd = -1;
    errno = EOPNOTSUPP;
  }
  int error = 0;
  if (m_fd >= 0) m_kind = Kind::Unnamed;
  else if (!LacksUnnamedFiles(errno)) error = errno;
  else error = CreateNamed(mode);
  if (error == 0 && original) error = TakeOver(*original);
  if (error != 0) Discard();
  return error;
}

int ReplacingFile::CreateNamed(mode_t mode) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string name = TemporaryName(m_target.name);
    m_fd = ::openat(m_target.folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (m_fd >= 0) {
      m_temporary = name;
      m_kind = Kind::Named;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Gives the new file the old one's owner, group and mode, through its descriptor.
int ReplacingFile::TakeOver(const struct stat& original) {
  struct stat created {};
  if (::fstat(m_fd, &created) != 0) return errno;
  const uid_t owner = created.st_uid == original.st_uid ? uid_t(-1) : original.st_uid;
  const gid_t group = created.st_gid == original.st_gid ? gid_t(-1) : original.st_gid;
  if ((owner != uid_t(-1) || group != gid_t(-1)) && ::fchown(m_fd, owner, group) != 0) return errno;
  // After fchown, which clears the set-user-ID and set-group-ID bits.
  if (::fchmod(m_fd, original.st_mode & 07777) != 0) return errno;
  return 0;
}

void ReplacingFile::Discard() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_temporary.empty()) ::unlinkat(m_target.folder, m_temporary.c_str(), 0);
  m_temporary.clear();
}

bool ReplacingFile::OpenInPlace() {
  const int flags =
      O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | (S_ISREG(m_target.status.st_mode) ? O_NONBLOCK : 0);
  m_fd = ::openat(m_target.folder, m_target.name.c_str(), flags);
  struct stat opened {};
  if (m_fd < 0 || ::fstat(m_fd, &opened) != 0) return false;
  m_kind = Kind::InPlace;
  // Whatever stands there now is not what was examined and decided on.
  if (opened.st_dev == m_target.status.st_dev && opened.st_ino == m_target.status.st_ino) return true;
  return Fail(EAGAIN);
}

bool ReplacingFile::Fail(int error) {
  errno = error;
  return false;
}

int ReplacingFile::WriteError() const { return m_buffer ? m_buffer->Error() : 0; }

bool ReplacingFile::Commit() {
  if (!m_buffer) return false;
  m_stream.flush();
  if (!m_stream.good() || m_buffer->Error() != 0) return false;
  if (m_kind == Kind::InPlace) return FinishInPlace();
  // The bytes are on disk before a name leads to them.
  if (::fsync(m_fd) != 0 || !Name()) return false;
  // So is the new name. The target is replaced already, so a folder that
  // cannot be synced (opened for search only) does not fail the save.
  ::fsync(m_target.folder);
  Discard();
  return true;
}

bool ReplacingFile::FinishInPlace() {
  // Old bytes past the new end go; a device or a FIFO has none to keep or sync.
  if (S_ISREG(m_target.status.st_mode) &&
      (::ftruncate(m_fd, off_t(m_buffer->Written())) != 0 || ::fsync(m_fd) != 0))
    return false;
  const int fd = m_fd;
  m_fd = -1;
  return ::close(fd) == 0;
}

bool ReplacingFile::LinkUnnamed(const std::string& name) {
  return ::linkat(AT_FDCWD, DescriptorPath(m_fd).c_str(), m_target.folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool ReplacingFile::LinkHidden() {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string name = TemporaryName(m_target.name);
    if (LinkUnnamed(name)) {
      m_temporary = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool ReplacingFile::Name() {
  if (m_kind == Kind::Unnamed) {
    // A new target takes its name at once, so that not even a hidden name
    // shows; one that appeared meanwhile is replaced like any other.
    if (!m_target.exists && LinkUnnamed(m_target.name)) return true;
    if (!m_target.exists && errno != EEXIST) return false;
    // No call puts an unnamed file in place of a name: it gets a hidden name
    // for the moment of the rename.
    if (!LinkHidden()) return false;
  }
  if (::renameat(m_target.folder, m_temporary.c_str(), m_target.folder, m_target.name.c_str()) != 0) return false;
  m_temporary.clear();
  return true;
}

}  // namespace ovra::document
