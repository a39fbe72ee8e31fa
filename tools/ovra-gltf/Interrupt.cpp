#include "Interrupt.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace ovra::tool {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

enum State : int { kIdle, kSaving, kSavingSignalled };

// Read by the handler, which may call nothing but async-signal-safe
// functions: the path is written before the handler is installed, the
// output's identity only while a save window is open, when the handler does
// no more than note the signal.
char g_path[PATH_MAX];
bool g_armed = false;
bool g_owned = false;
dev_t g_device = 0;
ino_t g_inode = 0;
std::atomic<int> g_state{kIdle};
std::atomic<int> g_pending{0};
std::atomic<pid_t> g_worker{0};
SavedListener g_listener = nullptr;
struct sigaction g_previous[2];
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "the handler needs lock-free atomics");

bool IsFile(const char* path, dev_t device, ino_t inode) {
  struct stat status {};
  return ::lstat(path, &status) == 0 && status.st_dev == device && status.st_ino == inode;
}

// Removes the run's own output and ends the process by `signal`.
void End(int signal) {
  const pid_t worker = g_worker.load();
  if (worker > 0 && ::kill(worker, signal) == 0) ::waitpid(worker, nullptr, 0);
  // Between this look and the unlink another process could still put a file
  // at the path; no call removes a name only if it leads to a given file.
  if (g_owned && IsFile(g_path, g_device, g_inode)) ::unlink(g_path);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  // Inside the handler the signal is blocked until it returns, and then ends
  // the process; outside it, at once.
  ::raise(signal);
}

void OnSignal(int signal) {
  g_pending.store(signal);
  int state = kSaving;
  // A save is under way: it ends first, and the signal with its window.
  if (g_state.compare_exchange_strong(state, kSavingSignalled) || state == kSavingSignalled) return;
  End(signal);
}

}  // namespace

RemoveOnInterrupt::RemoveOnInterrupt(const std::string& path) {
  if (path.empty() || path.size() >= sizeof g_path) return;
  std::memcpy(g_path, path.c_str(), path.size() + 1);
  g_owned = false;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  for (size_t i = 0; i < 2; ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);
  g_armed = true;
}

void RemoveOnInterrupt::EndFirst(pid_t worker) { g_worker.store(worker); }

RemoveOnInterrupt::~RemoveOnInterrupt() {
  g_worker.store(0);
  if (!g_armed) return;
  for (size_t i = 0; i < 2; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
  g_armed = false;
  g_owned = false;
}

SaveWindow::SaveWindow(const std::string& path) : m_path(path) {
  struct stat status {};
  m_new = ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
  m_guarded = g_armed && path == g_path;
  if (m_guarded) g_state.store(kSaving);
}

SaveWindow::~SaveWindow() {
  if (m_guarded && g_state.exchange(kIdle) == kSavingSignalled) End(g_pending.load());
}

void SaveWindow::Saved() {
  struct stat status {};
  if (!m_new || ::lstat(m_path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  m_made = true;
  m_device = status.st_dev;
  m_inode = status.st_ino;
  if (g_listener) g_listener(m_device, m_inode);
  if (!m_guarded) return;
  g_device = m_device;
  g_inode = m_inode;
  g_owned = true;
}

void SaveWindow::RemoveMade() const {
  if (m_made && IsFile(m_path.c_str(), m_device, m_inode)) ::unlink(m_path.c_str());
}

void ListenForSaved(SavedListener listener) { g_listener = listener; }

void RemoveGuardedOutput() {
  if (g_owned && IsFile(g_path, g_device, g_inode)) ::unlink(g_path);
}

}  // namespace ovra::tool
