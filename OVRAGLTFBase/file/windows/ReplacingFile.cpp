#include "ReplacingFile.h"

#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "Errors.h"
#include "HandleBuffer.h"
#include "WidePath.h"
#include "file/HiddenName.h"
#include "file/KeepErrno.h"

namespace ovra::file {
namespace {

constexpr int kAttempts = 16;
// The longest file name Windows' file systems take, in UTF-16 units.
constexpr size_t kMaxName = 255;

bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// .model.glb.<16 hex digits>.tmp; the suffix is ASCII, widened as it stands.
std::wstring TemporaryName(const std::wstring& target) {
  const std::string suffix = RandomSuffix(".tmp");
  return MakeHiddenName(target, std::wstring(suffix.begin(), suffix.end()), kMaxName, IsLowSurrogate);
}

// What another handle of the target causes while it is open: another save
// putting its file in place, a reader, a virus scanner. Windows renames
// nothing over an open file. Each such handle is closed soon, or the save
// gives up after about two seconds.
bool IsBusy(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

// Waits of random length, so that saves that met each other do not meet again.
template <class Step>
bool Retrying(const Step& step) {
  constexpr int kTries = 32;
  std::minstd_rand random(static_cast<unsigned>(RandomNumber()));
  for (int attempt = 0;; ++attempt) {
    if (step()) return true;
    const DWORD error = ::GetLastError();
    if (attempt + 1 == kTries || !IsBusy(error)) return false;
    const int longest = std::min(1 << attempt, 128);
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + int(random() % unsigned(longest))));
    ::SetLastError(error);
  }
}

// The target, opened to be replaced: another process holding it open
// without letting it be deleted, or a security descriptor that forbids it,
// would make the replacing fail only after the whole file was written.
HANDLE OpenToReplace(const std::wstring& path) {
  HANDLE file = INVALID_HANDLE_VALUE;
  Retrying([&] {
    file = ::CreateFileW(path.c_str(), DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return file != INVALID_HANDLE_VALUE;
  });
  return file;
}

// The attributes a new file takes over from the one it replaces: those that
// say how the file is shown and kept, not what it is.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Gives the new file the old one's creation time, attributes and access
// control list, as ReplaceFileW would.
bool TakeOver(HANDLE created, HANDLE original) {
  FILE_BASIC_INFO info{};
  if (!::GetFileInformationByHandleEx(original, FileBasicInfo, &info, sizeof info)) return false;
  FILE_BASIC_INFO kept{};
  kept.CreationTime = info.CreationTime;
  kept.FileAttributes = (info.FileAttributes & kKeptAttributes) ? info.FileAttributes & kKeptAttributes
                                                                 : FILE_ATTRIBUTE_NORMAL;
  if (!::SetFileInformationByHandle(created, FileBasicInfo, &kept, sizeof kept)) return false;

  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(original, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl, nullptr,
                        &descriptor) != ERROR_SUCCESS)
    return false;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  // A list that inherits nothing from the folder stays so; one that does
  // inherits what the folder hands down now, as the old file would.
  const bool isProtected =
      ::GetSecurityDescriptorControl(descriptor, &control, &revision) && (control & SE_DACL_PROTECTED);
  const SECURITY_INFORMATION which =
      DACL_SECURITY_INFORMATION |
      (isProtected ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
  const DWORD set = ::SetSecurityInfo(created, SE_FILE_OBJECT, which, nullptr, nullptr, acl, nullptr);
  ::LocalFree(descriptor);
  return set == ERROR_SUCCESS;
}

}  // namespace

ReplacingFile::ReplacingFile() : m_file(INVALID_HANDLE_VALUE) {}

ReplacingFile::~ReplacingFile() { Cancel(); }

bool ReplacingFile::Open(const std::string& target) {
  // A refusal that no call made sets its own errno before it returns.
  errno = 0;
  if (OpenOnce(target)) return true;
  if (errno == 0) errno = ErrnoOf(::GetLastError());
  Cancel();
  return false;
}

bool ReplacingFile::OpenOnce(const std::string& target) {
  if (!Locate(target) || !CreateBeside() || (m_exists && !TakeOverTarget())) return false;
  m_output.Attach(std::make_unique<HandleBuffer>(m_file));
  return true;
}

void ReplacingFile::Cancel() {
  const KeepErrno keep;
  Discard();
}

bool ReplacingFile::Locate(const std::string& target) {
  if (!LongWidePath(target, m_target)) {
    errno = EILSEQ;
    return false;
  }
  DWORD attributes = ::GetFileAttributesW(m_target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    if (!FollowLink()) return false;
    attributes = ::GetFileAttributesW(m_target.c_str());
  }
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // A missing file is created; a missing folder is not.
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    m_exists = false;
  } else {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
      errno = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EISDIR : EACCES;
      return false;
    }
    m_exists = true;
  }
  if (SplitName(m_target, m_folder, m_name)) return true;
  errno = EISDIR;  // a path ending in a separator names a folder
  return false;
}

// The file the link names, through the links that follow it; a dangling link
// names none.
bool ReplacingFile::FollowLink() {
  const HANDLE file = ::CreateFileW(m_target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::wstring resolved(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(file, resolved.data(), DWORD(resolved.size()), VOLUME_NAME_DOS);
  if (length >= resolved.size()) {
    resolved.assign(length, L'\0');
    length = ::GetFinalPathNameByHandleW(file, resolved.data(), DWORD(resolved.size()), VOLUME_NAME_DOS);
  }
  ::CloseHandle(file);
  if (length == 0 || length >= resolved.size()) return false;
  resolved.resize(length);
  m_target = resolved;
  return true;
}

bool ReplacingFile::TakeOverTarget() {
  const HANDLE original = OpenToReplace(m_target);
  if (original == INVALID_HANDLE_VALUE) return false;
  const bool taken = TakeOver(m_file, original);
  ::CloseHandle(original);
  return taken;
}

bool ReplacingFile::CreateBeside() {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::wstring name = m_folder + TemporaryName(m_name);
    m_file = ::CreateFileW(name.c_str(), GENERIC_WRITE | WRITE_DAC, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (m_file != INVALID_HANDLE_VALUE) {
      m_temporary = name;
      return true;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

bool ReplacingFile::Commit() {
  if (!m_output.IsAttached() || m_file == INVALID_HANDLE_VALUE) return false;
  if (!m_output.Flush()) {
    errno = WriteError() != 0 ? WriteError() : EIO;
    return false;
  }
  // The bytes are on the disk before a name leads to them.
  const HANDLE file = m_file;
  m_file = INVALID_HANDLE_VALUE;
  const bool flushed = ::FlushFileBuffers(file) != 0;
  const DWORD flushError = ::GetLastError();
  if (!::CloseHandle(file) || !flushed || !PutInPlace()) {
    errno = ErrnoOf(flushed ? ::GetLastError() : flushError);
    return false;
  }
  m_temporary.clear();
  return true;
}

// The rename over the target is one step: a crash leaves the old file or
// the new one. ReplaceFileW would carry the attributes itself, but Wine's is
// no such step (it deletes the target before it moves the new file in, and
// leaves a file of its own behind when another handle is in the way), so the
// new file took them over when it was made, and a rename puts it in place.
bool ReplacingFile::PutInPlace() {
  return Retrying([this] {
    return ::MoveFileExW(m_temporary.c_str(), m_target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
           0;
  });
}

void ReplacingFile::Discard() {
  if (m_file != INVALID_HANDLE_VALUE) ::CloseHandle(m_file);
  m_file = INVALID_HANDLE_VALUE;
  if (!m_temporary.empty()) ::DeleteFileW(m_temporary.c_str());
  m_temporary.clear();
}

}  // namespace ovra::file
