#pragma once
// The ways out that do not come through the program's own end: SIGINT, SIGTERM and SIGHUP, and
// a request from a host thread (the terminal gone). A thread of its own waits for them and runs
// the host's end there, so a signal handler never has to do more than the kernel does.

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

namespace sb {

inline constexpr int signal_exit_base = 128;

class EndSignals {
 public:
  // Blocks the three signals in the calling thread, so call it in main before any thread
  // starts: every thread started later inherits the mask and the signals wait for this class.
  EndSignals();
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // Starts the waiting thread; on_end gets the signal number.
  void start(std::function<void(int signal)> on_end);
  // From any thread: end as if this signal had come.
  void request(int signal);
  // Unblocks the signals again in the calling thread (for a child of a test or a refused start).
  static void restore_mask();

 private:
  void run();

  int signal_fd_ = -1;
  int request_fd_ = -1;
  std::atomic<int> requested_{0};
  std::function<void(int)> on_end_;
  std::thread thread_;
};

}  // namespace sb
