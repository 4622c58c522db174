#pragma once
// The board as a program's web view streams it: one event per latched frame with the displayed
// segment bytes, each stamped with CLOCK_MONOTONIC when it arrived.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sb::bench {

struct StreamedFrame {
  uint64_t version = 0;
  std::vector<int> displayed;
  uint64_t received_ns = 0;
};

class FrameStream {
 public:
  FrameStream(std::string host, int port);
  ~FrameStream();
  FrameStream(const FrameStream&) = delete;
  FrameStream& operator=(const FrameStream&) = delete;

  // Waits up to timeout_ms for a frame newer than after_version and gives the first such frame
  // (of the last few kept); false on timeout.
  bool wait_newer(uint64_t after_version, StreamedFrame& frame, int timeout_ms);
  StreamedFrame latest();

 private:
  void listen();
  void take_event(const std::string& data);

  std::string host_;
  int port_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  static constexpr std::size_t kept_frames = 64;
  StreamedFrame latest_;
  std::deque<StreamedFrame> recent_;
  std::atomic<bool> stopping_{false};
  std::thread listener_;
};

}  // namespace sb::bench
