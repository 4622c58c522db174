#pragma once
// A periodic tick on its own thread: absolute deadlines on CLOCK_MONOTONIC taken from the tick's
// index, so it never drifts; after an overrun the next tick fires at once and the missed ones
// are dropped, never fired in a burst. The thread asks for real-time priority before its first
// deadline (realtime_priority.h) and keeps the normal policy when no way grants it, and locks the
// top of its stack in memory (memory_lock.h). The callback runs on the tick thread, one call at a
// time.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "tick/realtime_priority.h"
#include "tick/tick_schedule.h"

namespace sb {

// The tick's real-time priority: above the desktop's sound threads (RealtimeKit gives them up to
// 20 and most take less), below the kernel's interrupt threads (50).
inline constexpr int tick_realtime_priority = 11;

struct TickStats {
  uint64_t fired = 0;         // callbacks run
  uint64_t dropped = 0;       // deadlines skipped after overruns
  uint64_t max_late_ns = 0;   // the latest start of a callback after its deadline
  bool realtime = false;      // the thread runs under a real-time policy
  bool stack_locked = false;  // the top of the thread's stack is locked in memory
};

// How much of the top of its stack the tick thread locks in memory: many times what a tick uses.
inline constexpr std::size_t tick_stack_locked_bytes = 64 * 1024;

class TickSource {
 public:
  // The callback gets the index of the deadline it runs for (0 at the start).
  using Callback = std::function<void(uint64_t index)>;

  explicit TickSource(Callback callback, TickPeriod period = pc_timer_period);
  ~TickSource();
  TickSource(const TickSource&) = delete;
  TickSource& operator=(const TickSource&) = delete;

  // Starts the thread and returns once it has its priority (or none); the first deadline is one
  // period after that.
  void start();
  // Returns once the thread has ended, within a period; a callback under way finishes first.
  // Idempotent; not to be called from the callback.
  void stop();

  TickStats stats() const;
  // How the thread got its priority; after start().
  RealtimeGrant realtime() const;
  // CLOCK_MONOTONIC when the thread began: the deadlines are this plus tick_offset_ns(index).
  // After start().
  uint64_t start_ns() const { return start_ns_; }

 private:
  void run();

  Callback callback_;
  TickPeriod period_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  uint64_t start_ns_ = 0;
  mutable std::mutex stats_mutex_;
  std::condition_variable started_;
  bool thread_began_ = false;  // under stats_mutex_
  RealtimeGrant realtime_;     // under stats_mutex_
  TickStats stats_;
};

// CLOCK_MONOTONIC in nanoseconds.
uint64_t monotonic_now_ns();

// Sleeps until CLOCK_MONOTONIC reaches deadline_ns (absolute); returns at once if it has passed.
void sleep_until_monotonic(uint64_t deadline_ns);

}  // namespace sb
