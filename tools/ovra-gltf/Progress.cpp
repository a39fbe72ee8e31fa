#include "Progress.h"

#include <unistd.h>

#include <cstdio>

namespace ovra::tool {
namespace {

// Short runs stay quiet; long ones refresh a few times a second.
constexpr std::chrono::milliseconds kQuietStart{400};
constexpr std::chrono::milliseconds kRefresh{100};

}  // namespace

Progress::Progress(std::string label)
    : m_label(std::move(label)), m_terminal(::isatty(STDERR_FILENO) == 1),
      m_start(std::chrono::steady_clock::now()), m_last(m_start) {}

Progress::~Progress() {
  if (m_shown) std::fputs("\r\033[K", stderr);
}

void Progress::operator()(uint64_t done, uint64_t total) {
  const auto now = std::chrono::steady_clock::now();
  if (!m_terminal || now - m_start < kQuietStart || now - m_last < kRefresh) return;
  m_last = now;
  Show(std::to_string(total ? done * 100 / total : 100) + "%");
}

void Progress::Step(const std::string& what) {
  if (m_terminal && std::chrono::steady_clock::now() - m_start >= kQuietStart) Show(what);
}

void Progress::Show(const std::string& text) {
  std::fprintf(stderr, "\r\033[K%s %s", m_label.c_str(), text.c_str());
  std::fflush(stderr);
  m_shown = true;
}

}  // namespace ovra::tool
