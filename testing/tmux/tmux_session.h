#pragma once
// A terminal for end-to-end tests: a detached tmux server of the test's own with one pane of a
// fixed size running a plain shell, read with capture-pane and typed into with send-keys.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sb::tmux {

using Screen = std::vector<std::string>;  // the pane's rows, top first

class Session {
 public:
  // term: the terminal type the shell in the pane announces.
  Session(int columns, int rows, const std::string& term = "screen");
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Types a command line into the shell and presses Enter.
  void type_line(const std::string& command);
  // Presses keys by tmux's names: "F1", "Space", "x", "Enter".
  void press(const std::vector<std::string>& keys);
  Screen capture() const;
  // The same with each line that wrapped over rows joined into one row, as it was written: the
  // rows the terminal wrapped, and the rows of a line the program broke at blanks itself (a row
  // that goes on from the one before it starts with two blanks, then a word).
  Screen capture_joined() const;
  // The rows with their colours and attributes as escape sequences (capture-pane -e).
  Screen capture_styled() const;
  // Captures until the screen satisfies the test or the time is up; the last capture in out.
  bool wait_for(const std::function<bool(const Screen&)>& test, Screen& out,
                std::chrono::milliseconds patience = std::chrono::milliseconds(5000)) const;
  pid_t server_pid() const;
  // The terminal device of the pane, as the program in it sees it.
  std::string pane_tty() const;
  // The pane's title, as the program in it last set it.
  std::string pane_title() const;
  // The terminal bells the pane has rung so far. Counted from the first call of count_bells on:
  // tmux's bell alert, each a line in a file of the session's folder. Bells closer together than
  // tmux's handling of one are counted once, as a terminal sounds them.
  void count_bells();
  int bells_rung() const;
  void kill_pane();
  void resize(int columns, int rows);

  // A folder of the session's own for the files a test writes.
  const std::string& folder() const { return folder_; }

 private:
  std::string tmux(const std::string& arguments) const;

  std::string socket_;
  std::string folder_;
  pid_t server_pid_ = 0;
};

// Runs a shell command, returns its standard output.
std::string shell_output(const std::string& command);
// The text of a file, empty if it is not there.
std::string read_text(const std::string& path);
// Single quotes for the shell.
std::string quoted(const std::string& text);

// The text of a screen row (1-based columns), as many characters as asked; code points, not
// bytes, so box drawing counts one column each.
std::string columns(const Screen& screen, int row, int first_column, int count);
bool contains(const Screen& screen, const std::string& text);
// The colours and attributes of each cell of a styled capture: the state that the escape
// sequences so far leave for each character (tmux carries it from one row to the next). Colours
// as numbers 0..255, -1 for the terminal's own.
struct CellLook {
  bool bold = false;
  int foreground = -1;
  int background = -1;
  friend bool operator==(const CellLook&, const CellLook&) = default;
};
void PrintTo(const CellLook& look, std::ostream* out);
std::vector<std::vector<CellLook>> cell_looks(const Screen& styled);

// The last row that is not empty.
std::string last_line(const Screen& screen);

// One group of the board's drawing under a label row: the `count` digits after the
// `occurrence`-th appearance of the group's label, each as a digit or blank and a trailing "."
// for the point ("8.", "1", " "), or "?" for a pattern that is not a digit. Empty when either
// label is not on the screen.
std::vector<std::string> read_board_group(const Screen& screen, const std::string& board_label,
                                          std::string_view group_label, std::size_t count,
                                          std::size_t occurrence = 0);

}  // namespace sb::tmux
