/*
 * Polls /proc from a background thread to turn a descriptor's read offset into progress calls. The
 * constructor starts the thread only when there is a callback. The loop finds the descriptor by
 * file identity, then reports its offset whenever that has changed. The destructor raises a flag
 * under the mutex, wakes the thread and joins it.
 */
#include "FileProgress.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace ovra::cad {
namespace {

constexpr std::chrono::milliseconds kInterval{50};

// The descriptor of this process open on the file `file` describes, or -1.
int DescriptorOf(const struct stat& file) {
  DIR* folder = ::opendir("/proc/self/fd");
  if (!folder) return -1;
  int found = -1;
  while (const dirent* entry = ::readdir(folder)) {
    struct stat status {};
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    // Device and inode identify the file, so a relative path or symbolic link still matches; of
    // several matches the last listed wins.
    if (entry->d_name[0] != '.' && ::stat(link.c_str(), &status) == 0 && status.st_dev == file.st_dev &&
        status.st_ino == file.st_ino)
      found = std::atoi(entry->d_name);
  }
  ::closedir(folder);
  return found;
}

// The descriptor's position, as the system shows it; -1 when it cannot tell.
int64_t PositionOf(int fd) {
  std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
  std::string key;
  int64_t value = -1;
  while (info >> key) {
    if (key == "pos:") return info >> value ? value : -1;
    info.ignore(1 << 10, '\n');
  }
  return -1;
}

}  // namespace

FileProgress::FileProgress(const std::string& path, const ProgressFn& progress, std::string stage)
    : m_progress(progress), m_stage(std::move(stage)) {
  if (m_progress) m_thread = std::thread(&FileProgress::Watch, this, path);
}

FileProgress::~FileProgress() {
  if (!m_thread.joinable()) return;
  {
    // The watcher tests the flag under this mutex, so the wake-up cannot slip between its test and
    // its wait.
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_one();
  m_thread.join();
}

void FileProgress::Watch(std::string path) {
  struct stat file {};
  // An empty file gets no reports, so the total is never zero.
  if (::stat(path.c_str(), &file) != 0 || file.st_size <= 0) return;
  const uint64_t size = uint64_t(file.st_size);
  int fd = -1;
  int64_t reported = -1;
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_wake.wait_for(lock, kInterval, [this] { return m_stopping; })) {
    // The reader opens the file after this starts, and may open it anew.
    int64_t position = fd >= 0 ? PositionOf(fd) : -1;
    // A closed descriptor has no fdinfo entry, which gives -1 and starts a new search.
    if (position < 0 && (fd = DescriptorOf(file)) >= 0) position = PositionOf(fd);
    if (position < 0 || position == reported) continue;
    reported = position;
    m_progress(m_stage, std::min<uint64_t>(uint64_t(position), size), size);
  }
}

}  // namespace ovra::cad
