#include "FileProgress.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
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
  if (!m_progress || ::stat(path.c_str(), &m_file) != 0 || m_file.st_size <= 0) return;
  m_ticker.emplace(m_mutex, kInterval, kInterval, [this] { Tick(); });
}

// Under the lock.
void FileProgress::Tick() {
  // The reader opens the file after this starts, and may open it anew.
  int64_t position = m_fd >= 0 ? PositionOf(m_fd) : -1;
  if (position < 0 && (m_fd = DescriptorOf(m_file)) >= 0) position = PositionOf(m_fd);
  if (position < 0 || position == m_reported) return;
  m_reported = position;
  const uint64_t size = uint64_t(m_file.st_size);
  m_progress(m_stage, std::min<uint64_t>(uint64_t(position), size), size);
}

}  // namespace ovra::cad
