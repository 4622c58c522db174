#pragma once
// Honest viewers of a web view's event stream, each on a thread of its own and from a loopback
// address of its own (127.0.<net>.<n>), as the screens of a hall are. They wait at a gate and
// connect together when it opens; each notes when its first frame came, how many it received,
// and how many it missed (gaps in the ids).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sb::bench {

struct ViewerPlan {
  uint16_t port = 0;
  int viewers = 1;
  int net = 1;
};

struct ViewerRecord {
  bool connected = false;      // the response's head came
  double first_frame_ms = -1;  // from the gate's opening to the first event
  uint64_t received = 0;
  uint64_t missing = 0;  // ids skipped between two received events
  bool lost = false;     // the stream ended before the viewer stopped reading
};

class ViewerCrowd {
 public:
  explicit ViewerCrowd(const ViewerPlan& plan);
  ~ViewerCrowd();
  ViewerCrowd(const ViewerCrowd&) = delete;
  ViewerCrowd& operator=(const ViewerCrowd&) = delete;

  // Every viewer connects at once.
  void open_gate();
  // Waits up to `within` until every viewer has its first frame; false when one has not.
  bool wait_all_watching(std::chrono::milliseconds within) const;
  // The frames received and missed by all viewers together, so far.
  uint64_t received() const;
  uint64_t missing() const;
  // Stops reading (each viewer stops at its next event) and gives every viewer's record.
  std::vector<ViewerRecord> stop();

 private:
  void watch(std::size_t index, uint16_t port, const std::string& source);

  mutable std::mutex mutex_;
  std::vector<ViewerRecord> records_;
  std::vector<std::thread> threads_;
  std::atomic<bool> gate_open_{false};
  std::atomic<bool> stopping_{false};
  std::chrono::steady_clock::time_point opened_at_;
};

}  // namespace sb::bench
