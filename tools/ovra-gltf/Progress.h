// A progress line for long runs, shown only when standard error is a terminal.
#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "Ticker.h"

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

// The terminal's line: the step under way, how far it is when the work tells,
// and the seconds it has taken, redrawn a few times a second by a thread of
// its own from a quarter of a second on, so that it moves even while the
// work tells nothing. Silent when `fd` is not a terminal.
class Progress : public ProgressSink {
public:
  // `what` names the work until a step names another: "converting IN".
  explicit Progress(std::string what, int fd = 2);
  // Stops the thread and clears the line.
  ~Progress() override;
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void operator()(uint64_t done, uint64_t total) override;
  void Step(std::string what) override;

private:
  using Clock = std::chrono::steady_clock;
  void Redraw();
  void Write(const std::string& text);

  const int m_fd;
  std::mutex m_mutex;
  bool m_shown = false;
  std::string m_what;
  std::optional<uint64_t> m_permille;  // of the step under way, when told
  Clock::time_point m_stepStart = Clock::now();
  std::optional<Ticker> m_ticker;  // on a terminal only
};

}  // namespace ovra::tool
