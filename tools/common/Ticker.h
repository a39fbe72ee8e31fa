// Work done now and then on a thread of its own while something else runs.
#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ovra::tool {

// Calls `tick` with `mutex` held, first after `delay`, then every `period`;
// a thread held up skips the ticks it missed. The thread is gone when the
// destructor returns, so `tick` never runs beside the owner's destructor.
class Ticker {
public:
  Ticker(std::mutex& mutex, std::chrono::milliseconds delay, std::chrono::milliseconds period,
         std::function<void()> tick);
  ~Ticker();
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

private:
  std::mutex& m_mutex;
  std::condition_variable m_wake;
  bool m_stopping = false;
  std::thread m_thread;
};

}  // namespace ovra::tool
