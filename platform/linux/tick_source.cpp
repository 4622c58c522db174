#include "tick_source.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <cerrno>

namespace sb {
namespace {

constexpr uint64_t ns_per_second = 1'000'000'000;

bool try_realtime_priority() {
  sched_param parameters{};
  parameters.sched_priority = sched_get_priority_min(SCHED_FIFO) + 10;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters) == 0;
}

}  // namespace

uint64_t monotonic_now_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * ns_per_second + static_cast<uint64_t>(now.tv_nsec);
}

void sleep_until_monotonic(uint64_t deadline_ns) {
  timespec deadline{};
  deadline.tv_sec = static_cast<time_t>(deadline_ns / ns_per_second);
  deadline.tv_nsec = static_cast<long>(deadline_ns % ns_per_second);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

TickSource::TickSource(Callback callback, TickPeriod period)
    : callback_(std::move(callback)), period_(period) {}

TickSource::~TickSource() { stop(); }

void TickSource::start() {
  if (thread_.joinable()) return;
  stopping_ = false;
  start_ns_ = monotonic_now_ns();
  thread_ = std::thread([this] { run(start_ns_); });
}

void TickSource::stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
}

TickStats TickSource::stats() const {
  std::lock_guard<std::mutex> guard(stats_mutex_);
  return stats_;
}

void TickSource::run(uint64_t start_ns) {
  pthread_setname_np(pthread_self(), "sb-tick");
  {
    const bool realtime = try_realtime_priority();
    std::lock_guard<std::mutex> guard(stats_mutex_);
    stats_.realtime = realtime;
  }
  uint64_t index = 1;
  while (true) {
    const uint64_t deadline = start_ns + tick_offset_ns(index, period_);
    sleep_until_monotonic(deadline);
    if (stopping_) return;
    const uint64_t began = monotonic_now_ns();
    callback_(index);
    const uint64_t next = next_tick_index(index, monotonic_now_ns() - start_ns, period_);
    {
      std::lock_guard<std::mutex> guard(stats_mutex_);
      ++stats_.fired;
      stats_.dropped += next - index - 1;
      if (began > deadline && began - deadline > stats_.max_late_ns) {
        stats_.max_late_ns = began - deadline;
      }
    }
    index = next;
  }
}

}  // namespace sb
