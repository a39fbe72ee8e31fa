#include "ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "DescriptorBuffer.h"

namespace ovra::file {
namespace {

constexpr int kAttempts = 16;
constexpr const char* kTemporary = ".tmp";

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// linkat names an unnamed file through /proc, which must show this very file.
bool CanBeNamed(int fd) {
  struct stat viaProc {}, direct {};
  return ::stat(DescriptorPath(fd).c_str(), &viaProc) == 0 && ::fstat(fd, &direct) == 0 && SameFile(viaProc, direct);
}

// What open(O_TMPFILE) returns where the kernel or the file system lacks it.
bool LacksUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// The folder takes no new file, or the new file cannot get the old one's
// owner; the target itself may still be written.
bool CannotCreateBeside(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// A file mounted over its name (a bind mount) cannot be renamed over.
bool IsMountPoint(const Target& target) {
  struct stat folder {};
  if (::fstat(target.folder.Get(), &folder) == 0 && folder.st_dev != target.status.st_dev) return true;
  struct statx status {};
  if (::statx(target.folder.Get(), target.name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &status) != 0)
    return false;
  return (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (status.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

// Another name of the file would keep the old bytes; a device or FIFO is not
// a file to put a new one in place of. No link at all: another save has just
// replaced the file that was looked at.
bool IsReplaceable(const Target& target) {
  return S_ISREG(target.status.st_mode) && target.status.st_nlink <= 1 && !IsMountPoint(target);
}

// Opens `name` in `folder` as it was examined; anything else standing there
// now was not what the save decided on.
int OpenExamined(const Target& target, int flags) {
  Descriptor fd(::openat(target.folder.Get(), target.name.c_str(), flags | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  struct stat opened {};
  if (!fd.IsOpen()) {
    // Removed since the look: the look is taken again, as for a replaced file.
    if (errno == ENOENT) errno = EAGAIN;
    return -1;
  }
  if (::fstat(fd.Get(), &opened) != 0) return -1;
  if (SameFile(opened, target.status)) return fd.Release();
  errno = EAGAIN;
  return -1;
}

}  // namespace

ReplacingFile::ReplacingFile() = default;

ReplacingFile::~ReplacingFile() { Cancel(); }

bool ReplacingFile::Open(const std::string& path) {
  // Another save may replace the target between the look and the open; the
  // look is then taken again.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (OpenOnce(path)) return true;
    if (errno != EAGAIN) return false;
    m_fd.Reset();
    m_kind = Kind::Unnamed;
  }
  return false;
}

bool ReplacingFile::OpenOnce(const std::string& path) {
  if (!m_target.Locate(path)) return false;
  if (!m_target.exists) {
    // The mode 0666 lets the umask decide, as for any file the process creates.
    if (const int error = CreateBeside(0666, nullptr); error != 0) {
      errno = error;
      return false;
    }
  } else if (S_ISDIR(m_target.status.st_mode)) {
    errno = EISDIR;
    return false;
  } else if (!(IsReplaceable(m_target) ? OpenReplacing() : OpenInPlace())) {
    return false;
  }
  m_output.Attach(std::make_unique<DescriptorBuffer>(m_fd.Get()));
  return true;
}

bool ReplacingFile::OpenReplacing() {
  // A file that forbids this process to write it is not replaced either.
  if (::faccessat(m_target.folder.Get(), m_target.name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) errno = EAGAIN;  // removed since the look, which is taken again
    return false;
  }
  // Read for its extended attributes, which the new file takes.
  const Descriptor old(OpenExamined(m_target, O_RDONLY | O_NONBLOCK));
  if (!old.IsOpen()) return false;
  // Private until it has the old file's mode.
  const int error = CreateBeside(0600, &m_target.status);
  if (error != 0) {
    errno = error;
    return CannotCreateBeside(error) && OpenInPlace();
  }
  const int refused = CarryAttributes(old.Get(), m_fd.Get());
  if (refused == 0) return true;
  Discard();
  errno = refused;
  return false;
}

// 0 or the errno that stopped it; the new file is then gone again.
int ReplacingFile::CreateBeside(mode_t mode, const struct stat* original) {
  m_fd.Reset(::openat(m_target.folder.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
  if (m_fd.IsOpen() && !CanBeNamed(m_fd.Get())) {
    m_fd.Reset();
    errno = EOPNOTSUPP;
  }
  int error = 0;
  if (m_fd.IsOpen()) m_kind = Kind::Unnamed;
  else if (!LacksUnnamedFiles(errno)) error = errno;
  else error = CreateNamed(mode);
  if (error == 0 && original) error = TakeOver(*original);
  if (error != 0) Discard();
  return error;
}

// Under its hidden name from the start, in the saver's own folder where others may write the target's.
int ReplacingFile::CreateNamed(mode_t mode) {
  if (const int error = PrepareStage()) return error;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string name = HiddenName(m_target.name, kTemporary);
    m_fd.Reset(::openat(StageFolder(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (m_fd.IsOpen()) {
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
  if (::fstat(m_fd.Get(), &created) != 0) return errno;
  const uid_t owner = created.st_uid == original.st_uid ? uid_t(-1) : original.st_uid;
  const gid_t group = created.st_gid == original.st_gid ? gid_t(-1) : original.st_gid;
  if ((owner != uid_t(-1) || group != gid_t(-1)) && ::fchown(m_fd.Get(), owner, group) != 0) return errno;
  // After fchown, which clears the set-user-ID and set-group-ID bits.
  if (::fchmod(m_fd.Get(), original.st_mode & 07777) != 0) return errno;
  return 0;
}

// In a folder that others may write, they could swap the hidden name for a
// link of theirs between its naming and the rename, and the rename would put
// their link in the target's place; no flag of renameat2 ties a rename to the
// file the saver holds. So the hidden name lives in a folder of the saver's
// own, made for this save, which no one else may write.
int ReplacingFile::PrepareStage() {
  const int folder = m_target.folder.Get();
  if (m_stage.IsOpen() || !IsShared(folder)) return 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string name = HiddenName(m_target.name, kTemporary);
    if (::mkdirat(folder, name.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    m_stage.Reset(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    // Someone who may write the folder may have put a folder of theirs in its place.
    if (m_stage.IsOpen() && ::fstat(m_stage.Get(), &status) == 0 && status.st_uid == ::geteuid() &&
        (status.st_mode & 077) == 0) {
      m_stageName = name;
      return 0;
    }
    const int error = m_stage.IsOpen() ? EPERM : errno;
    m_stage.Reset();
    return error;
  }
  return EEXIST;
}

int ReplacingFile::StageFolder() const { return m_stage.IsOpen() ? m_stage.Get() : m_target.folder.Get(); }

void ReplacingFile::RemoveStage() {
  if (!m_stage.IsOpen()) return;
  // Only the folder made here goes, should another have been put in its place.
  struct stat there {}, made {};
  if (::fstatat(m_target.folder.Get(), m_stageName.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
      ::fstat(m_stage.Get(), &made) == 0 && SameFile(there, made))
    ::unlinkat(m_target.folder.Get(), m_stageName.c_str(), AT_REMOVEDIR);
  m_stage.Reset();
  m_stageName.clear();
}

void ReplacingFile::Discard() {
  const KeepErrno keep;
  m_fd.Reset();
  if (!m_temporary.empty()) ::unlinkat(StageFolder(), m_temporary.c_str(), 0);
  m_temporary.clear();
  RemoveStage();
}

bool ReplacingFile::OpenInPlace() {
  const bool regular = S_ISREG(m_target.status.st_mode);
  // A regular file is read too, for the copy of its old bytes; O_NONBLOCK
  // keeps a FIFO that took its place meanwhile from holding the open.
  m_fd.Reset(OpenExamined(m_target, regular ? O_RDWR | O_NONBLOCK : O_WRONLY));
  if (!m_fd.IsOpen()) return false;
  m_kind = Kind::InPlace;
  return !regular || m_oldContent.Keep(m_fd.Get(), m_target);
}

bool ReplacingFile::Commit() {
  if (!m_output.IsAttached() || m_done || !m_output.Flush()) return false;
  if (m_kind == Kind::InPlace) return FinishInPlace();
  // The bytes are on disk before a name leads to them.
  if (::fsync(m_fd.Get()) != 0 || !Name()) return false;
  // So is the new name. The target is replaced already, so a folder that
  // cannot be synced (opened for search only) does not fail the save.
  ::fsync(m_target.folder.Get());
  m_done = true;
  Discard();
  return true;
}

bool ReplacingFile::FinishInPlace() {
  // Old bytes past the new end go; a device or a FIFO has none to keep or sync.
  if (S_ISREG(m_target.status.st_mode) &&
      (::ftruncate(m_fd.Get(), off_t(m_output.Written())) != 0 || ::fsync(m_fd.Get()) != 0))
    return false;
  m_done = true;
  if (!m_fd.Close()) {
    // A write failure some file systems report only now: the copy is what
    // surely holds the old bytes.
    if (m_oldContent.Held()) m_leftCopy = m_oldContent.Path();
    return false;
  }
  // The new bytes are on disk; the old ones are no longer needed.
  m_oldContent.Drop();
  return true;
}

void ReplacingFile::Cancel() {
  if (m_done) return;
  m_done = true;
  const KeepErrno keep;
  if (m_kind == Kind::InPlace && m_oldContent.Held()) {
    if (m_oldContent.PutBack(m_fd.Get())) m_oldContent.Drop();
    else m_leftCopy = m_oldContent.Path();
  }
  Discard();
}

bool ReplacingFile::LinkUnnamed(int folder, const std::string& name) {
  return ::linkat(AT_FDCWD, DescriptorPath(m_fd.Get()).c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool ReplacingFile::LinkHidden() {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string name = HiddenName(m_target.name, kTemporary);
    if (LinkUnnamed(StageFolder(), name)) {
      m_temporary = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool ReplacingFile::Name() {
  const int folder = m_target.folder.Get();
  if (m_kind == Kind::Unnamed) {
    // A new target takes its name at once, so that not even a hidden name
    // shows; one that appeared meanwhile is replaced like any other.
    if (!m_target.exists && LinkUnnamed(folder, m_target.name)) return IsInstalled();
    if (!m_target.exists && errno != EEXIST) return false;
    // No call puts an unnamed file in place of a name: it gets a hidden name
    // for the moment of the rename.
    if (const int error = PrepareStage()) {
      errno = error;
      return false;
    }
    if (!LinkHidden()) return false;
  }
  if (::renameat(StageFolder(), m_temporary.c_str(), folder, m_target.name.c_str()) != 0) return false;
  m_temporary.clear();
  return IsInstalled();
}

// The target's name leads to this file, or to a regular file of the same
// owner that took its place after the rename (another save of the target,
// which simply came later), or to nothing, removed after the rename as
// later as that; anything else there (a link, another user's file) is not
// what the save wrote, and is left as it stands.
bool ReplacingFile::IsInstalled() {
  struct stat there {}, written {};
  if (::fstat(m_fd.Get(), &written) != 0) return false;
  if (::fstatat(m_target.folder.Get(), m_target.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT;
  if (SameFile(there, written) || (S_ISREG(there.st_mode) && there.st_uid == written.st_uid)) return true;
  errno = EEXIST;
  return false;
}

}  // namespace ovra::file
