#include "tick/tick_source.h"

#include <pthread.h>
#include <time.h>

#include <cerrno>

#include "tick/memory_lock.h"

namespace sb {
namespace {

constexpr uint64_t ns_per_second = 1'000'000'000;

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
  {
    std::lock_guard<std::mutex> guard(stats_mutex_);
    thread_began_ = false;
  }
  thread_ = std::thread([this] { run(); });
  std::unique_lock<std::mutex> guard(stats_mutex_);
  started_.wait(guard, [this] { return thread_began_; });
}

void TickSource::stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
}

TickStats TickSource::stats() const {
  std::lock_guard<std::mutex> guard(stats_mutex_);
  return stats_;
}

RealtimeGrant TickSource::realtime() const {
  std::lock_guard<std::mutex> guard(stats_mutex_);
  return realtime_;
}

void TickSource::run() {
  pthread_setname_np(pthread_self(), "sb-tick");
  const RealtimeGrant grant = make_thread_realtime(tick_realtime_priority);
  const bool stack_locked = lock_stack_top(tick_stack_locked_bytes);
  // The grid starts once the thread has its priority: asking for it can take a while.
  const uint64_t start_ns = monotonic_now_ns();
  {
    std::lock_guard<std::mutex> guard(stats_mutex_);
    realtime_ = grant;
    stats_.realtime = grant.way != RealtimeWay::none;
    stats_.stack_locked = stack_locked;
    start_ns_ = start_ns;
    thread_began_ = true;
  }
  started_.notify_all();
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
