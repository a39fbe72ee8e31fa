#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "ReplacingFile.h"

namespace ovra::file {
namespace {

constexpr int kAttempts = 16;
constexpr size_t kPiece = size_t(1) << 20;

// What copy_file_range answers where the kernel cannot copy between the two files.
bool CannotCopyInKernel(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
}

// Copies `from` from its start over the start of `to`, leaving both offsets
// alone: the number of bytes, or -1 with errno.
off_t CopyBytes(int from, int to) {
  off_t in = 0, out = 0;
  for (;;) {
    const ssize_t done = ::copy_file_range(from, &in, to, &out, kPiece * 64, 0);
    if (done == 0) return out;
    if (done > 0 || errno == EINTR) continue;
    if (!CannotCopyInKernel(errno)) return -1;
    break;
  }
  const std::unique_ptr<char[]> buffer(new char[kPiece]);
  for (;;) {
    const ssize_t got = ::pread(from, buffer.get(), kPiece, in);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0 ? out : -1;
    in += got;
    for (ssize_t put = 0; put < got;) {
      const ssize_t done = ::pwrite(to, buffer.get() + put, size_t(got - put), out);
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) {
        if (done == 0) errno = ENOSPC;
        return -1;
      }
      put += done;
      out += done;
    }
  }
}

}  // namespace

bool OldContent::CreateIn(int folder, const std::string& folderPath, const std::string& target) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string name = HiddenName(target, ".old");
    m_copy.Reset(::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (m_copy.IsOpen()) {
      m_name = name;
      m_path = folderPath + "/" + name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool OldContent::Keep(int file, const Target& target) {
  const int folder = target.folder.Get();
  // Beside the target only where no one else may rename or remove it.
  if (!IsShared(folder) && ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0) {
    m_folder.Reset(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (m_folder.IsOpen() && !CreateIn(m_folder.Get(), target.folderPath, target.name)) m_folder.Reset();
  }
  if (!m_copy.IsOpen()) {
    std::error_code ec;
    const std::string temporary = std::filesystem::temp_directory_path(ec).string();
    if (ec) {
      errno = ec.value();
      return false;
    }
    m_folder.Reset(::open(temporary.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_folder.IsOpen() || !CreateIn(m_folder.Get(), temporary, target.name)) return false;
  }
  // On disk before a byte of the file changes. Its name too where the folder
  // can be synced; one opened for search only cannot, and the copy then
  // survives a crash of the process, not one of the machine.
  if (CopyBytes(file, m_copy.Get()) < 0 || ::fsync(m_copy.Get()) != 0) {
    Drop();
    return false;
  }
  ::fsync(m_folder.Get());
  return true;
}

bool OldContent::PutBack(int file) {
  const off_t size = CopyBytes(m_copy.Get(), file);
  return size >= 0 && ::ftruncate(file, size) == 0 && ::fsync(file) == 0;
}

void OldContent::Drop() {
  if (!m_copy.IsOpen()) return;
  const KeepErrno keep;
  // Only the copy made here goes, should another file have been put in its place.
  struct stat there {}, made {};
  if (::fstatat(m_folder.Get(), m_name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
      ::fstat(m_copy.Get(), &made) == 0 && SameFile(there, made))
    ::unlinkat(m_folder.Get(), m_name.c_str(), 0);
  m_copy.Reset();
  m_folder.Reset();
  m_name.clear();
  m_path.clear();
}

}  // namespace ovra::file
