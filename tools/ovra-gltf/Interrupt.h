// The tool's output, removed again when SIGINT or SIGTERM (on Windows Ctrl+C,
// Ctrl+Break or closing the console) ends a run, and only while it is the
// very file this run's save made.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace ovra::tool {

// While it lives, SIGINT and SIGTERM end the process as they would have, but
// first remove the output that a save of this run created where nothing
// stood, if the output's name still leads to that file (same device and
// inode): never an earlier file, never one that another process wrote at the
// same path meanwhile, before or after this run's save. One at a time.
class RemoveOnInterrupt {
public:
  explicit RemoveOnInterrupt(const std::string& path);
  ~RemoveOnInterrupt();

  // The worker process writing `path` (0 once it has ended): the signal is
  // passed on to it first, and the process ends only once the worker has,
  // which removes the output its own save made (it guards the path too).
  void EndFirst(pid_t worker);
  RemoveOnInterrupt(const RemoveOnInterrupt&) = delete;
  RemoveOnInterrupt& operator=(const RemoveOnInterrupt&) = delete;
};

// Around one save of `path`. While a RemoveOnInterrupt of that path lives,
// SIGINT and SIGTERM wait until the window closes and take effect then, so
// that no signal ends a save between the naming and the renaming of its file,
// or in the middle of a file written in place. Works without a guard too
// (a batch's saves, on several threads at once), then only as RemoveMade says.
class SaveWindow {
public:
  explicit SaveWindow(const std::string& path);
  // A signal that came meanwhile takes effect here.
  ~SaveWindow();
  SaveWindow(const SaveWindow&) = delete;
  SaveWindow& operator=(const SaveWindow&) = delete;

  // The save succeeded: when nothing stood at the path before it, the file
  // there now is this run's own, the one a signal removes.
  void Saved();
  // Removes the file Saved took as this run's own, if the path still leads to it.
  void RemoveMade() const;

private:
  std::string m_path;
  bool m_guarded = false;
  bool m_new = false;  // nothing stood at the path when the save began
  bool m_made = false;
  uint64_t m_device = 0;  // the file's device and inode; on Windows its volume and file index
  uint64_t m_inode = 0;
};

// Called by SaveWindow::Saved with the identity of the file it takes as this
// run's own, so that a worker can tell its tool which file to remove should
// the worker die after its save.
using SavedListener = void (*)(uint64_t device, uint64_t inode);
void ListenForSaved(SavedListener listener);

// Removes the output a RemoveOnInterrupt guards now, if one does, for an end
// that no signal brings; async-signal-safe, and allocates nothing.
void RemoveGuardedOutput();

}  // namespace ovra::tool
