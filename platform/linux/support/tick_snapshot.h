#pragma once
// What the tick shows the rest of the host after each tick: the board as the port bytes made it
// and the match record's field values. The tick publishes a copy and never waits for a reader;
// readers (the web view, the resume keeper) take the latest copy on their own threads.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "runtime/clock_reading.h"

namespace sb {

inline constexpr std::size_t snapshot_max_positions = 12;
inline constexpr std::size_t snapshot_max_fields = 40;

struct TickSnapshot {
  uint64_t version = 0;         // 1 for the first tick's snapshot, then one more per tick
  uint8_t positions = 0;        // board positions in use
  uint64_t latched_frames = 0;  // frames the board has latched so far
  std::array<uint8_t, snapshot_max_positions> displayed{};  // segment bytes, position 1 first
  uint8_t field_count = 0;  // match record fields, in the order of the program's RecordView
  std::array<int32_t, snapshot_max_fields> fields{};
  ClockReading clock = ClockReading::none;  // what the board's clock digits mean in this frame
  bool ended = false;                       // the program has ended; no further snapshot follows
};

class SnapshotChannel {
 public:
  // Tick side: copies the snapshot in, stamps its version, wakes the readers. The lock is held
  // only for the copy, by either side.
  void publish(const TickSnapshot& snapshot) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      latest_ = snapshot;
      latest_.version = ++version_;
    }
    changed_.notify_all();
  }

  // Reader side: waits until a snapshot newer than after_version is there, or the timeout passes.
  // Returns true with the newest snapshot in out.
  bool wait_newer(uint64_t after_version, TickSnapshot& out, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(mutex_);
    if (!changed_.wait_for(guard, timeout, [&] { return version_ > after_version; })) {
      return false;
    }
    out = latest_;
    return true;
  }

  TickSnapshot latest() {
    std::lock_guard<std::mutex> guard(mutex_);
    return latest_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  TickSnapshot latest_;
  uint64_t version_ = 0;
};

}  // namespace sb
