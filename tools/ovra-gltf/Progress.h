// A progress line for long runs, shown only when standard error is a terminal.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace ovra::tool {

class Progress {
public:
  explicit Progress(std::string label);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void operator()(uint64_t done, uint64_t total);
  // Replaces the percentage by a word for a step that reports no progress.
  void Step(const std::string& what);

private:
  void Show(const std::string& text);

  const std::string m_label;
  const bool m_terminal;
  const std::chrono::steady_clock::time_point m_start;
  std::chrono::steady_clock::time_point m_last;
  bool m_shown = false;
};

}  // namespace ovra::tool
