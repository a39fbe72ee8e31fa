#include "Progress.h"

#include <unistd.h>

#include <cstdio>

namespace ovra::tool {
namespace {

// Short runs stay quiet; long ones refresh a few times a second.
constexpr std::chrono::milliseconds kQuietStart{400};
constexpr std::chrono::milliseconds kRefresh{100};

}  // namespace

Progress::Progress(std::string what)
    : m_what(std::move(what)), m_terminal(::isatty(STDERR_FILENO) == 1),
      m_start(std::chrono::steady_clock::now()), m_last(m_start) {}

Progress::~Progress() {
  if (m_shown) std::fputs("\r\033[K", stderr);
}

void Progress::operator()(uint64_t done, uint64_t total) {
  const auto now = std::chrono::steady_clock::now();
  if (!Started() || now - m_last < kRefresh) return;
  m_last = now;
  Show(m_what + " " + std::to_string(total ? done * 100 / total : 100) + "%");
}

void Progress::Step(std::string what) {
  m_what = std::move(what);
  if (Started()) Show(m_what);
}

bool Progress::Started() const {
  return m_terminal && std::chrono::steady_clock::now() - m_start >= kQuietStart;
}

void Progress::Show(const std::string& text) {
  std::fprintf(stderr, "\r\033[Kovra-gltf: %s", text.c_str());
  std::fflush(stderr);
  m_shown = true;
}

}  // namespace ovra::tool
