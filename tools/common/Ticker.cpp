/*
 * Runs a callback on a thread that waits on a condition variable, so that the destructor can end
 * the wait early.
 */
#include "Ticker.h"

#include <algorithm>

namespace ovra::tool {

Ticker::Ticker(std::mutex& mutex, std::chrono::milliseconds delay, std::chrono::milliseconds period,
               std::function<void()> tick)
    : m_mutex(mutex) {
  m_thread = std::thread([this, delay, period, tick = std::move(tick)] {
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(m_mutex);
    auto next = Clock::now() + delay;
    while (!m_wake.wait_until(lock, next, [this] { return m_stopping; })) {
      tick();
      // With a period of 100 ms, a tick due at 0 that ends at 250 is followed at 350, not by a
      // burst.
      next = std::max(next + period, Clock::now() + period);
    }
  });
}

// The caller must not hold the mutex: the lock here would never be granted.
Ticker::~Ticker() {
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_one();
  m_thread.join();
}

}  // namespace ovra::tool
