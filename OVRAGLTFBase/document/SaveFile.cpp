#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <random>

#include "SaveInternal.h"

namespace gltfsave {
namespace {

uint64_t RandomNumber() {
  try {
    std::random_device device;
    return (uint64_t(device()) << 32) ^ device();
  } catch (const std::exception&) {
    // Uniqueness comes from O_EXCL; randomness only saves retries.
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}

std::string TemporaryName(const std::string& target) {
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(RandomNumber()));
  return (std::filesystem::path(target).parent_path() / (".gltf-save-" + std::string(suffix) + ".tmp"))
      .string();
}

// Creates an empty file under a name nobody else holds. The mode 0666 lets the
// umask decide the permissions, as for any file the process creates.
int CreateExclusively(const std::string& name) {
  return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

}  // namespace

bool ReplacingFile::Open(const std::string& target) {
  m_target = target;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    std::string name = TemporaryName(target);
    fd = CreateExclusively(name);
    if (fd >= 0) m_temporary = name;
    else if (errno != EEXIST) return false;
  }
  if (fd < 0 || ::close(fd) != 0) return false;
  m_stream.open(m_temporary, std::ios::binary | std::ios::trunc);
  return m_stream.is_open();
}

bool ReplacingFile::Commit() {
  m_stream.flush();
  bool written = m_stream.good();
  m_stream.close();
  if (!written || m_stream.fail()) return false;
  if (std::rename(m_temporary.c_str(), m_target.c_str()) != 0) return false;
  m_temporary.clear();
  return true;
}

ReplacingFile::~ReplacingFile() {
  if (m_temporary.empty()) return;
  m_stream.close();
  std::remove(m_temporary.c_str());
}

}  // namespace gltfsave
