#include "Progress.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace ovra::tool {
namespace {

// Short runs stay quiet; long ones show within a quarter of a second and
// then move ten times a second.
constexpr std::chrono::milliseconds kQuietStart{200};
constexpr std::chrono::milliseconds kRefresh{100};

std::string Seconds(std::chrono::steady_clock::duration elapsed) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", std::chrono::duration<double>(elapsed).count());
  return text;
}

}  // namespace

Progress::Progress(std::string what, int fd) : m_fd(fd), m_what(std::move(what)) {
  if (::isatty(m_fd) == 1) m_ticker.emplace(m_mutex, kQuietStart, kRefresh, [this] { Redraw(); });
}

Progress::~Progress() {
  if (!m_ticker) return;
  m_ticker.reset();
  if (m_shown) Write("\r\033[K");
}

void Progress::operator()(uint64_t done, uint64_t total) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  m_permille = total ? std::min<uint64_t>(done, total) * 1000 / total : 1000;
}

void Progress::Step(std::string what) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  m_what = std::move(what);
  m_permille.reset();
  m_stepStart = Clock::now();
}

// Under the lock.
void Progress::Redraw() {
  std::string line = "\r\033[Kovra-gltf: " + m_what;
  if (m_permille) line += " " + std::to_string(*m_permille / 10) + "." + std::to_string(*m_permille % 10) + "%";
  line += ", " + Seconds(Clock::now() - m_stepStart);
  Write(line);
  m_shown = true;
}

void Progress::Write(const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(m_fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal gone is no reason to fail the work
    done += size_t(n);
  }
}

}  // namespace ovra::tool
