// A progress line for long runs, shown only when standard error is a terminal.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace ovra::tool {

class Progress {
public:
  // `what` names the work until a step names another: "converting IN".
  explicit Progress(std::string what);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // How far the work under way is, shown as a percentage now and then.
  void operator()(uint64_t done, uint64_t total);
  // Names the step that begins ("reading IN", "meshing 3 of 12 parts"), shown
  // at once: a step outlasts the writing of its line by far.
  void Step(std::string what);

private:
  bool Started() const;
  void Show(const std::string& text);

  std::string m_what;
  const bool m_terminal;
  const std::chrono::steady_clock::time_point m_start;
  std::chrono::steady_clock::time_point m_last;
  bool m_shown = false;
};

}  // namespace ovra::tool
