#pragma once
// The ways out that do not come through the program's own end: SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1, SIGUSR2 and SIGALRM (each of which would otherwise end the process on the spot), and a
// request from a host thread (the terminal gone). A thread of its own waits for them and runs the
// host's end there, so a signal handler never has to do more than the kernel does.
//
// SIGPIPE is ignored instead: a write to a closed viewer's socket or pipe then fails with EPIPE
// where it happens, and the program goes on. SIGXFSZ likewise: a match file that would pass the
// file size limit (ulimit -f) makes that save fail with EFBIG, which the saver reports, instead
// of killing the match.

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

namespace sb {

inline constexpr int signal_exit_base = 128;

class EndSignals {
 public:
  // Blocks the ending signals in the calling thread and ignores the two above, so call it in main
  // before any thread starts: every thread started later inherits the mask and the signals wait for
  // this class.
  EndSignals();
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // Starts the waiting thread; on_end gets the signal number.
  void start(std::function<void(int signal)> on_end);
  // From any thread: end as if this signal had come.
  void request(int signal);
  // Unblocks the ending signals again in the calling thread (for a child of a test or a refused
  // start).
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
