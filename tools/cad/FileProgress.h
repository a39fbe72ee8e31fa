// How far a reader that tells nothing has read its file: the position of the
// descriptor it reads the file through, asked a few times a second.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "CadModel.h"

namespace ovra::cad {

// While it lives, a thread of its own finds this process's descriptor of
// `path` and reports its position against the file's size as `stage`. The
// thread is gone when the destructor returns, so the caller's progress is
// never called from two threads at once. Reports nothing where the system
// does not show descriptors' positions.
class FileProgress {
public:
  FileProgress(const std::string& path, const ProgressFn& progress, std::string stage);
  ~FileProgress();
  FileProgress(const FileProgress&) = delete;
  FileProgress& operator=(const FileProgress&) = delete;

private:
  void Watch(std::string path);

  const ProgressFn& m_progress;
  const std::string m_stage;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopping = false;
  std::thread m_thread;
};

}  // namespace ovra::cad
