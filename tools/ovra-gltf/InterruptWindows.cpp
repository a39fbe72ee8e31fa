// Interrupt.h on Windows: the console's control events (Ctrl+C, Ctrl+Break,
// closing the console) in place of SIGINT and SIGTERM. Their handler runs on
// a thread of its own, so it can wait for a save window to close.
#include <windows.h>

#include <filesystem>
#include <mutex>

#include "Interrupt.h"

namespace ovra::tool {
namespace {

struct Identity {
  uint64_t volume = 0;
  uint64_t index = 0;
};

// Written before the handler is installed, or while the save window's lock is held.
std::wstring g_path;
std::string g_utf8Path;
bool g_armed = false;
bool g_owned = false;
Identity g_made;
// Held by a guarded save window; the handler takes it, so it waits for the save.
std::mutex g_window;
SavedListener g_listener = nullptr;

std::wstring Wide(const std::string& utf8) {
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(std::filesystem::u8path(utf8), ec);
  return ec ? std::wstring() : path.wstring();
}

// The file at `path` itself, not one a link there leads to.
bool IdentityOf(const std::wstring& path, Identity& identity) {
  const HANDLE file = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(file, &info) &&
                     !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
  ::CloseHandle(file);
  identity.volume = info.dwVolumeSerialNumber;
  identity.index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return known;
}

bool IsFile(const std::wstring& path, const Identity& expected) {
  Identity found;
  return IdentityOf(path, found) && found.volume == expected.volume && found.index == expected.index;
}

BOOL WINAPI OnControl(DWORD) {
  const std::lock_guard<std::mutex> lock(g_window);
  // Between this look and the removal another process could still put a file
  // at the path; no call removes a name only if it leads to a given file.
  if (g_owned && IsFile(g_path, g_made)) ::DeleteFileW(g_path.c_str());
  return FALSE;  // the next handler, in the end the default one, ends the process
}

}  // namespace

RemoveOnInterrupt::RemoveOnInterrupt(const std::string& path) {
  const std::wstring wide = path.empty() ? std::wstring() : Wide(path);
  if (wide.empty()) return;
  g_path = wide;
  g_utf8Path = path;
  g_owned = false;
  g_armed = ::SetConsoleCtrlHandler(OnControl, TRUE) != 0;
}

// No conversion runs in a worker process on Windows: there is none to end first.
void RemoveOnInterrupt::EndFirst(pid_t) {}

RemoveOnInterrupt::~RemoveOnInterrupt() {
  if (!g_armed) return;
  ::SetConsoleCtrlHandler(OnControl, FALSE);
  g_armed = false;
  g_owned = false;
}

SaveWindow::SaveWindow(const std::string& path) : m_path(path) {
  const std::wstring wide = Wide(path);
  m_new = !wide.empty() && ::GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES &&
          ::GetLastError() == ERROR_FILE_NOT_FOUND;
  m_guarded = g_armed && path == g_utf8Path;
  if (m_guarded) g_window.lock();
}

SaveWindow::~SaveWindow() {
  if (m_guarded) g_window.unlock();
}

void SaveWindow::Saved() {
  Identity made;
  if (!m_new || !IdentityOf(Wide(m_path), made)) return;
  m_made = true;
  m_device = made.volume;
  m_inode = made.index;
  if (g_listener) g_listener(m_device, m_inode);
  if (!m_guarded) return;
  g_made = made;
  g_owned = true;
}

void ListenForSaved(SavedListener listener) { g_listener = listener; }

void RemoveGuardedOutput() {
  if (g_owned && IsFile(g_path, g_made)) ::DeleteFileW(g_path.c_str());
}

void SaveWindow::RemoveMade() const {
  const std::wstring wide = Wide(m_path);
  if (m_made && IsFile(wide, Identity{m_device, m_inode})) ::DeleteFileW(wide.c_str());
}

}  // namespace ovra::tool
