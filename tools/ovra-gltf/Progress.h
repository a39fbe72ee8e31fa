// A progress line for long runs, shown only when standard error is a terminal.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace ovra::tool {

// What a conversion tells of how far it is: the terminal's line here, or
// messages to the tool that started a worker process.
class ProgressSink {
public:
  virtual ~ProgressSink() = default;
  // How far the work under way is.
  virtual void operator()(uint64_t done, uint64_t total) = 0;
  // Names the step that begins: "reading IN", "meshing 3 of 12 parts",
  // "writing OUT"; its first word names the stage.
  virtual void Step(std::string what) = 0;
};

class Progress : public ProgressSink {
public:
  // `what` names the work until a step names another: "converting IN".
  explicit Progress(std::string what);
  ~Progress() override;
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Shown as a percentage now and then.
  void operator()(uint64_t done, uint64_t total) override;
  // Shown at once: a step outlasts the writing of its line by far.
  void Step(std::string what) override;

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
