// Preflight.h on Windows: the same checks through the wide-character API.
#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "Failure.h"
#include "Preflight.h"

namespace ovra::tool {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& path, const std::string& what, int error) {
  throw Failure(path, what + ": " + SystemReason(error));
}

// Maps Win32 codes to errno values, because SystemReason words errors through the generic
// category, which knows only those. Codes without a case here end as EIO, a general input/output
// error.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_SHARING_VIOLATION: return EBUSY;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_INVALID_NAME: return EINVAL;
    default: return EIO;
  }
}

// Paths arrive as UTF-8; a plain fs::path built from the string would read it in the active code
// page and garble names outside ASCII.
std::wstring Wide(const std::string& utf8) { return fs::u8path(utf8).wstring(); }

// 0, or why no file can be made in `folder`. Whether its security descriptor
// lets this process make one only the attempt tells: the save reports that.
int WritableFolder(const std::string& folder) {
  const DWORD attributes = ::GetFileAttributesW(Wide(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ErrnoOf(::GetLastError());
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ENOTDIR;
}

}  // namespace

std::string SystemReason(int error) { return std::generic_category().message(error); }

void CheckInput(const std::string& path) {
  // FILE_FLAG_BACKUP_SEMANTICS lets the call open a folder too, so the attribute test below can
  // answer EISDIR; without it a folder would fail here as access denied.
  const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail(path, "cannot read", ErrnoOf(::GetLastError()));
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(file, &info);
  ::CloseHandle(file);
  // Thrown only after CloseHandle, since Fail does not return and the handle would leak. EIO
  // stands in because the last error may no longer be the query's.
  if (!known) Fail(path, "cannot read", EIO);
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) Fail(path, "cannot read", EISDIR);
}

void CheckOutputFile(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  // A missing target is what a save makes.
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) Fail(path, "cannot write", EISDIR);
    // A save over a read-only file would be refused, and this attribute shows it without opening
    // the file.
    if (attributes & FILE_ATTRIBUTE_READONLY) Fail(path, "cannot write", EACCES);
  } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
    // A missing parent folder gives ERROR_PATH_NOT_FOUND, so it fails here as ENOENT; a missing
    // file in an existing folder goes on to the folder check.
    Fail(path, "cannot write", ErrnoOf(::GetLastError()));
  }
  const fs::path file = fs::u8path(path);
  // A bare name such as "out.glb" has no parent path, so the current folder is checked.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  if (const int error = WritableFolder(folder.u8string()); error != 0) Fail(path, "cannot write", error);
}

void CheckOutputFolder(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(fs::u8path(folder), ec);
  // An entry already there is not final: WritableFolder decides next, with ENOTDIR when it is no
  // folder.
  if (ec && ec != std::errc::file_exists) Fail(folder, "cannot make the folder", ec.value());
  if (const int error = WritableFolder(folder); error != 0) Fail(folder, "cannot write in the folder", error);
}

}  // namespace ovra::tool
