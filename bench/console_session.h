#pragma once
// A console program run as its user runs it, in a terminal: a pseudo-terminal of a given size
// whose output is read (and counted) as fast as the program writes it, and into which keys are
// written as the terminal would send them.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sb::bench {

// How a program ended, as its terminal's user would see it.
struct SessionEnd {
  double seconds = 0;           // from the key or the signal until the process had ended
  int status = -1;              // the exit status, 128 + the signal for an end by signal
  bool ended = false;           // within the time allowed (else it was killed)
  bool modes_restored = false;  // the terminal is back in line mode with echo
};

class ConsoleSession {
 public:
  // descriptor_limit, when not 0, is the program's RLIMIT_NOFILE (as "ulimit -n").
  ConsoleSession(const std::string& binary, const std::vector<std::string>& args, int rows,
                 int columns, long descriptor_limit = 0);
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  void type(std::string_view bytes);
  // Bytes the program has written to its terminal so far.
  uint64_t output_bytes() const { return output_bytes_.load(); }
  // The last 256 KiB it wrote, with the terminal's escape sequences taken out: what a reader
  // of the screen and of its title could have read, in the order it was written.
  std::string recent_text() const;
  // The terminal changes size; the program is told as by a terminal window.
  void resize(int rows, int columns);
  // CPU time (user + system) the program has used so far, in seconds.
  double cpu_seconds() const;
  // Presses "x" and waits for the program to end; ends it by signal if it does not.
  void finish();
  // Types `key` (when signal is 0) or sends the signal, and times the end; a program not ended
  // within `patience` is killed.
  SessionEnd end_by(std::string_view key, int signal, double patience_seconds = 5);

 private:
  void drain();

  pid_t pid_ = -1;
  int master_ = -1;
  std::atomic<uint64_t> output_bytes_{0};
  std::atomic<bool> closing_{false};
  mutable std::mutex text_mutex_;
  std::string text_;  // under text_mutex_
  std::thread reader_;
};

}  // namespace sb::bench
