#pragma once
// One run of a real program on a pseudo-terminal of its own, as an operator's terminal would
// run it: its output is read all the time (so that it never stalls on a full terminal), keys
// are typed into it, and it can be killed at any moment.

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sb::testing {

class PtyProgram {
 public:
  // Starts the program with these arguments on a 100 x 40 terminal of type xterm.
  PtyProgram(const std::string& program, const std::vector<std::string>& arguments);
  ~PtyProgram();  // kills the program if it still runs
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  void type(std::string_view keys);
  // True once the output holds text, false when the time runs out first.
  bool wait_for_output(std::string_view text, std::chrono::milliseconds patience);
  std::string output();
  // kill -9, then waits until the process has gone.
  void kill_hard();
  // Waits until the program has ended by itself; false when the time runs out first.
  bool wait_for_exit(std::chrono::milliseconds patience);
  void send_signal(int signal);

 private:
  void read_output();

  pid_t pid_ = -1;
  int terminal_ = -1;
  std::mutex mutex_;
  std::string output_;
  std::thread reader_;
};

}  // namespace sb::testing
