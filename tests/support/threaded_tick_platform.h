#pragma once
// A platform whose tick runs on a thread of its own, as the Linux host runs it: the installed
// handler fires under the tick mutex, over and over, while the test's main thread gives commands
// that take the same mutex through lock_tick. The wall clock stands still.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "null_platform.h"
#include "runtime/platform.h"

namespace sb::testing {

class ThreadedTickPlatform final : public NullPlatform {
 public:
  // after_tick runs at the end of every tick with the tick mutex still held, so it sees the
  // match record exactly as the tick left it.
  void start_ticking(std::function<void()> after_tick = [] {}) {
    after_tick_ = std::move(after_tick);
    ticker_ = std::thread([this] {
      while (!stop_.load()) {
        {
          const std::lock_guard<std::mutex> lock(tick_mutex_);
          current_.clear();
          installed_();
          frames_.push_back(current_);
          after_tick_();
        }
        ticks_.fetch_add(1);
        std::this_thread::yield();
      }
    });
  }
  void stop_ticking() {
    stop_.store(true);
    ticker_.join();
  }
  void wait_for_next_tick() const {
    const uint64_t seen = ticks_.load();
    while (ticks_.load() == seen) std::this_thread::yield();
  }
  // The data-port writes of each tick, one list per tick. Read after stop_ticking only.
  const std::vector<std::vector<uint8_t>>& frames() const { return frames_; }

  void write_data_port(uint8_t value) override { current_.push_back(value); }
  WallTime read_wall_clock() override { return WallTime{10, 0, 0, 0}; }
  void wait_milliseconds(uint16_t) override { std::this_thread::yield(); }
  void lock_tick() override { tick_mutex_.lock(); }
  void unlock_tick() override { tick_mutex_.unlock(); }

 private:
  std::mutex tick_mutex_;
  std::thread ticker_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> ticks_{0};
  std::function<void()> after_tick_;
  std::vector<uint8_t> current_;
  std::vector<std::vector<uint8_t>> frames_;
};

}  // namespace sb::testing
