// How far a reader that tells nothing has read its file: the position of the
// descriptor it reads the file through, asked a few times a second.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "CadModel.h"
#include "Ticker.h"

namespace ovra::cad {

// While it lives, a thread of its own finds this process's descriptor of
// `path` and reports its position against the file's size as `stage`. The
// thread is gone when the destructor returns, so the caller's progress is
// never called from two threads at once. Reports nothing where the system
// does not show descriptors' positions.
class FileProgress {
public:
  FileProgress(const std::string& path, const ProgressFn& progress, std::string stage);
  FileProgress(const FileProgress&) = delete;
  FileProgress& operator=(const FileProgress&) = delete;

private:
  void Tick();

  const ProgressFn& m_progress;
  const std::string m_stage;
  struct stat m_file {};
  int m_fd = -1;
  int64_t m_reported = -1;
  std::mutex m_mutex;
  std::optional<tool::Ticker> m_ticker;  // last: it stops before the rest goes
};

}  // namespace ovra::cad
