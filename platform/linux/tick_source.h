#pragma once
// A periodic tick on its own thread: absolute deadlines on CLOCK_MONOTONIC taken from the tick's
// index, so it never drifts; after an overrun the next tick fires at once and the missed ones
// are dropped, never fired in a burst. The thread asks for SCHED_FIFO and keeps the normal
// policy when the system refuses. The callback runs on the tick thread, one call at a time.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "tick_schedule.h"

namespace sb {

struct TickStats {
  uint64_t fired = 0;        // callbacks run
  uint64_t dropped = 0;      // deadlines skipped after overruns
  uint64_t max_late_ns = 0;  // the latest start of a callback after its deadline
  bool realtime = false;     // the thread runs under SCHED_FIFO
};

class TickSource {
 public:
  // The callback gets the index of the deadline it runs for (0 at the start).
  using Callback = std::function<void(uint64_t index)>;

  explicit TickSource(Callback callback, TickPeriod period = pc_timer_period);
  ~TickSource();
  TickSource(const TickSource&) = delete;
  TickSource& operator=(const TickSource&) = delete;

  // The first deadline is one period after start(), so the first tick comes a period later.
  void start();
  // Returns once the thread has ended, within a period; a callback under way finishes first.
  // Idempotent; not to be called from the callback.
  void stop();

  TickStats stats() const;
  // CLOCK_MONOTONIC at start(): the deadlines are this plus tick_offset_ns(index).
  uint64_t start_ns() const { return start_ns_; }

 private:
  void run(uint64_t start_ns);

  Callback callback_;
  TickPeriod period_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  uint64_t start_ns_ = 0;
  mutable std::mutex stats_mutex_;
  TickStats stats_;
};

// CLOCK_MONOTONIC in nanoseconds.
uint64_t monotonic_now_ns();

// Sleeps until CLOCK_MONOTONIC reaches deadline_ns (absolute); returns at once if it has passed.
void sleep_until_monotonic(uint64_t deadline_ns);

}  // namespace sb
