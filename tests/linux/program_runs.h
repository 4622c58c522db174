#pragma once
// Running one of the built programs in a tmux pane the way an operator would, and what the run
// left behind: the shell's exit status line, the terminal's modes before and after, and the
// port log of the stand-in parallel port.

#include <string>
#include <vector>

#include "tmux_session.h"

namespace sb::tmux {

struct PortWrite {
  long long ns;
  char port;  // 'D' data, 'C' control, 'R' release, 'X' close
  int value;  // -1 for R and X
};

struct RunOptions {
  std::string arguments;           // host options
  bool fake_port = false;          // the stand-in port, logged, instead of the virtual board
  std::string port_status;         // the stand-in's status register, hexadecimal
  std::string locale = "C.UTF-8";  // LC_ALL for the program
  std::string environment = {};    // more NAME=value words for the program's environment
  std::string runner = {};         // a command that runs the program, as setpriv does
};

class ProgramRun {
 public:
  ProgramRun(Session& session, const std::string& program, const RunOptions& options = {});

  pid_t pid() const;  // of the program, once it has started
  // Waits for the shell's "EXIT=N" after the program; -1 if it does not come.
  int wait_exit_status(Screen& screen) const;
  bool modes_restored() const;  // stty -a after equals before, the window size aside
  std::vector<PortWrite> port_log() const;

 private:
  Session& session_;
};

// Where the built programs are.
std::string program_path(const std::string& program);

// The rows below the 80 x 25 console as one text, each row's leading blanks left out: what a
// wrapped text says, whatever the rows it was broken into.
std::string text_below_console(const Screen& screen);

}  // namespace sb::tmux
