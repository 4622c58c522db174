#pragma once
// The console programs' terminal: one thread owns every curses call. It sleeps until a key comes
// or it is woken (by the tick when the screen or the board changed, by a new notice, a resize or
// the bell), reads the keys into the key queue at once and redraws only the cells that changed,
// from copies that the host hands it, so a slow or stopped terminal never holds the tick.

#include <termios.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/host_notices.h"
#include "terminal/below_console.h"
#include "terminal/cell_writer.h"
#include "terminal/key_queue.h"
#include "terminal/terminal.h"
#include "text_screen.h"

namespace sb {

struct CursesLayout {
  bool console = true;       // the 80 x 25 console at the top
  bool force_board = false;  // the board is required, not drawn only where rows are left
  int board_columns = 0;     // the size of the board's drawing; 0 rows: no board
  int board_rows = 0;
  std::vector<std::string> legend;  // the key legend's entries, "space start/stop clock", ...
  std::string title;  // the program's name, in front of the notices the terminal's title shows
};

struct CursesSources {
  // Needed when the layout has a console: the cells, and their version (one more on a change).
  std::function<void(ScreenCells&)> copy_screen;
  std::function<uint64_t()> screen_version;
  // Needed when the layout has a board: its drawing when it changed since the last call (true).
  std::function<bool(std::string&)> board_drawing_if_changed;
  // What is shown below the console where there are rows for it (the dialog that waits, the
  // notes, the live notices), and its version.
  std::function<NoticeLines()> notices;
  std::function<uint64_t()> notices_version;
  // The processor the tick ran on last (-1: none yet). The terminal thread moves there: waking a
  // thread on the waker's own processor takes no interrupt of another, and it finds what the
  // tick just wrote in that processor's caches. Empty: the thread runs where the system puts it.
  std::function<int()> tick_processor;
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
// The rows below the console (or below nothing, without one) on a terminal of this size.
BelowConsoleRows rows_below(const CursesLayout& layout, const NoticeLines& notices,
                            TerminalSize size);
// What the terminal's title says while the waiting dialog or a live notice finds no row: the
// program's name, then each of them; control characters are left out. The name alone when none
// is hidden.
std::string hidden_title(const std::string& name, const std::vector<std::string>& hidden);

class CursesTerminal final : public Terminal {
 public:
  CursesTerminal(CursesLayout layout, CursesSources sources, KeyQueue& keys, TerminalLost lost);
  ~CursesTerminal() override;

  Outcome<> start() override;
  bool stop(std::chrono::milliseconds patience) override;

  // Wakes the terminal thread to look for changes; from any thread, the tick included: it is
  // one write to an event counter and never waits.
  void wake();
  // Sounds the terminal bell once more; callable from any thread. Bells rung close together are
  // sounded one after the other, bell_gap apart, so that each is heard.
  void ring_bell();
  static constexpr std::chrono::milliseconds bell_gap{150};

 private:
  void run();
  bool open_screen(std::string& error);
  void close_screen();
  // Reads every key there is; true when the terminal changed size.
  bool read_keys();
  void draw(bool resized);
  // Draws the cells that differ from those drawn last, or every cell, through curses.
  void draw_console(const ScreenCells& cells, bool every_cell);
  // Writes what changed in the console and the board straight to the terminal; false when
  // curses must draw it.
  bool write_changes(bool console, const std::vector<std::string>& board, int board_top,
                     TerminalSize size);
  // Tells the operator of the dialog, the board's mode and the live notices that found no row: in
  // the terminal's title where it has one, and with the bell for a live notice newly hidden.
  void tell_hidden(const std::vector<std::string>& hidden, const NoticeLines& notices);
  void write_title(const std::string& text);
  // Sounds the next bell due when its time has come; the time until the one after, -1: none.
  int sound_bells();
  void follow_the_tick();

  CursesLayout layout_;
  CursesSources sources_;
  KeyQueue& keys_;
  TerminalLost lost_;
  std::thread thread_;
  int wake_fd_ = -1;   // an eventfd
  int watch_fd_ = -1;  // the terminal thread's epoll of the keys and wake_fd_
  std::atomic<bool> stopping_{false};
  std::atomic<int> bells_rung_{0};  // by ring_bell, not yet taken by the terminal thread

  // Start and stop hand-over with the terminal thread.
  std::mutex state_mutex_;
  std::condition_variable state_changed_;
  enum class State : uint8_t { starting, running, failed, ended } state_ = State::starting;
  std::string start_error_;
  termios saved_modes_{};
  bool have_saved_modes_ = false;

  // The terminal thread's own: what it drew last, so that it draws only on a change.
  ScreenCells cells_{};
  ScreenCells drawn_cells_{};
  uint64_t drawn_screen_version_ = 0;
  std::vector<std::string> board_;  // the board's drawing as last handed over, line by line
  std::vector<std::string> drawn_board_;
  uint64_t drawn_notices_version_ = 0;
  BelowConsoleRows drawn_rows_;           // what the rows below the console hold
  std::vector<std::string> told_hidden_;  // what the title and the bell have told
  int bells_due_ = 0;                     // bells to sound, bell_gap apart
  std::chrono::steady_clock::time_point next_bell_{};
  bool title_written_ = false;
  bool title_stacked_ = false;  // the title before was saved on the terminal's title stack
  bool drawn_too_small_ = false;
  bool drawn_once_ = false;
  bool repaint_console_ = false;  // after SIGCONT: every console cell by the writer too
  CellWriter writer_;
  bool writer_ready_ = false;   // the terminal can take the writer's changes
  bool curses_behind_ = false;  // the writer has written since curses last drew
  std::string changes_;         // the writer's bytes, kept to reuse their room
  int processor_ = -1;          // the one the thread was moved to last
  void* screen_ = nullptr;      // the curses SCREEN
  bool unicode_ = false;        // the locale's character set is UTF-8
  int colour_depth_ = 0;        // a ColourDepth
};

}  // namespace sb
