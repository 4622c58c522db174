#pragma once
// A console program run as its user runs it, in a terminal: a pseudo-terminal of a given size
// whose output is read (and counted) as fast as the program writes it, and into which keys are
// written as the terminal would send them.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sb::bench {

class ConsoleSession {
 public:
  ConsoleSession(const std::string& binary, const std::vector<std::string>& args, int rows,
                 int columns);
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  bool started() const { return pid_ > 0; }
  void type(std::string_view bytes);
  // Bytes the program has written to its terminal so far.
  uint64_t output_bytes() const { return output_bytes_.load(); }
  // The terminal changes size; the program is told as by a terminal window.
  void resize(int rows, int columns);
  // CPU time (user + system) the program has used so far, in seconds.
  double cpu_seconds() const;
  // Presses "x" and waits for the program to end; ends it by signal if it does not.
  void finish();

 private:
  void drain();

  pid_t pid_ = -1;
  int master_ = -1;
  std::atomic<uint64_t> output_bytes_{0};
  std::atomic<bool> closing_{false};
  std::thread reader_;
};

}  // namespace sb::bench
