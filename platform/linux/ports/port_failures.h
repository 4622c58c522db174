#pragma once
// The failed accesses of a hardware port (a USB adapter pulled out, the ppdev driver answering
// with errors), counted where they happen, on the tick's thread, without a lock or an
// allocation, and read by the host's threads to tell the operator. A link that gathers its
// writes into frames (a USB adapter) also says whether its adapter is there and how many frames
// it dropped whole while it was not.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace sb {

class PortFailureCount {
 public:
  // error: the errno of the failed access.
  void count(int error) noexcept {
    last_error_.store(error, std::memory_order_relaxed);
    failures_.fetch_add(1, std::memory_order_release);
  }
  uint64_t failures() const noexcept { return failures_.load(std::memory_order_acquire); }
  int last_error() const noexcept { return last_error_.load(std::memory_order_relaxed); }

  // A frame of writes not sent, none of it.
  void drop_frame() noexcept { dropped_frames_.fetch_add(1, std::memory_order_relaxed); }
  uint64_t dropped_frames() const noexcept {
    return dropped_frames_.load(std::memory_order_relaxed);
  }
  // Whether the adapter is away (unplugged, not answering); the link looks for it meanwhile.
  void set_adapter_away(bool away) noexcept { away_.store(away, std::memory_order_release); }
  bool adapter_away() const noexcept { return away_.load(std::memory_order_acquire); }

 private:
  std::atomic<uint64_t> failures_{0};
  std::atomic<int> last_error_{0};
  std::atomic<uint64_t> dropped_frames_{0};
  std::atomic<bool> away_{false};
};

// The operator's line for a port with failed accesses or dropped frames, empty while it has
// none; short enough for the notice line below the console.
std::string describe_port_failures(std::string_view port_name, const PortFailureCount& count);

}  // namespace sb
