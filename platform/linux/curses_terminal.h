#pragma once
// The console programs' terminal: one thread owns every curses call. It reads keys into the key
// queue and, about 30 times a second, draws the text screen and the board from copies that the
// host hands it, so a slow or stopped terminal never holds the tick.

#include <termios.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "key_queue.h"
#include "terminal.h"
#include "text_screen.h"

namespace sb {

struct CursesLayout {
  bool console = true;       // the 80 x 25 console at the top
  bool force_board = false;  // the board is required, not drawn only where rows are left
  int board_columns = 0;     // the size of the board's drawing; 0 rows: no board
  int board_rows = 0;
};

struct CursesSources {
  std::function<void(ScreenCells&)> copy_screen;         // needed when the layout has a console
  std::function<void(std::string&)> copy_board_drawing;  // needed when the layout has a board
  std::function<std::vector<std::string>()> notices;     // lines shown below everything, if room
};

// The smallest terminal a layout fits in.
struct TerminalSize {
  int columns = 0;
  int rows = 0;
};
TerminalSize required_size(const CursesLayout& layout);
// Whether the board is drawn on a terminal of this size.
bool board_fits(const CursesLayout& layout, TerminalSize size);
// The line under the console on a terminal with a few rows more than the console but not the
// board's: what size would show the board. Empty where it does not apply.
std::string board_hint(const CursesLayout& layout, TerminalSize size);
// The notice shown instead of the screen on a terminal that is too small.
std::vector<std::string> too_small_notice(TerminalSize needed, TerminalSize actual);

class CursesTerminal final : public Terminal {
 public:
  CursesTerminal(CursesLayout layout, CursesSources sources, KeyQueue& keys, TerminalLost lost);
  ~CursesTerminal() override;

  Outcome<> start() override;
  bool stop(std::chrono::milliseconds patience) override;

  // Sounds the terminal bell at the next pass of the terminal thread; callable from any thread.
  void ring_bell() { bell_ = true; }

 private:
  void run();
  bool open_screen(std::string& error);
  void close_screen();
  void read_keys();
  void draw(bool resized);
  void draw_console(const ScreenCells& cells);

  CursesLayout layout_;
  CursesSources sources_;
  KeyQueue& keys_;
  TerminalLost lost_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> bell_{false};

  // Start and stop hand-over with the terminal thread.
  std::mutex state_mutex_;
  std::condition_variable state_changed_;
  enum class State : uint8_t { starting, running, failed, ended } state_ = State::starting;
  std::string start_error_;
  termios saved_modes_{};
  bool have_saved_modes_ = false;

  // The terminal thread's own: what it drew last, so that it draws only on a change.
  ScreenCells drawn_cells_{};
  std::string drawn_board_;
  std::vector<std::string> drawn_notices_;
  bool drawn_once_ = false;
  void* screen_ = nullptr;  // the curses SCREEN
  bool unicode_ = false;    // the locale's character set is UTF-8
  int colour_depth_ = 0;    // a ColourDepth
};

}  // namespace sb
