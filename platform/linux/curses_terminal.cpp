#include "curses_terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>

#include "crash_restore.h"
#include "key_mapping.h"
#include "screen_style.h"

namespace sb {
namespace {

constexpr int key_wait_ms = 33;  // also the drawing period: about 30 passes a second
constexpr int escape_delay_ms = 25;

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// A stand-in for terminals whose character set has no box drawing.
char ascii_fallback(char32_t code_point) {
  if (code_point < 0x80) return static_cast<char>(code_point);
  if (code_point == 0x2550 || code_point == 0x2500) return '-';
  if (code_point == 0x2551 || code_point == 0x2502) return '|';
  if (code_point >= 0x2500 && code_point <= 0x257F) return '+';
  if (code_point >= 0x2580 && code_point <= 0x259F) return '#';
  return '?';
}

// What endwin sends to leave the screen curses set up: keypad mode off, colours reset, the
// cursor shown, the normal screen back; for a crash handler, which cannot call curses.
std::string leave_sequence() {
  std::string bytes;
  for (const char* capability : {"rmkx", "sgr0", "cnorm", "rmcup"}) {
    const char* text = tigetstr(capability);
    if (text != nullptr && text != reinterpret_cast<const char*>(-1)) bytes += text;
  }
  return bytes;
}

bool terminal_hung_up() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) < 0) return false;
  return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

TerminalSize required_size(const CursesLayout& layout) {
  TerminalSize size;
  if (layout.console) size = {screen_columns, screen_rows};
  if (layout.force_board || !layout.console) {
    size.columns = std::max(size.columns, layout.board_columns);
    size.rows += layout.board_rows;
  }
  return size;
}

bool board_fits(const CursesLayout& layout, TerminalSize size) {
  if (layout.board_rows == 0) return false;
  const int above = layout.console ? screen_rows : 0;
  return size.rows >= above + layout.board_rows && size.columns >= layout.board_columns;
}

std::string board_hint(const CursesLayout& layout, TerminalSize size) {
  if (!layout.console || layout.force_board || layout.board_rows == 0) return {};
  if (size.rows <= screen_rows || board_fits(layout, size)) return {};
  return "The board is drawn here in a terminal of " +
         std::to_string(std::max(screen_columns, layout.board_columns)) + " x " +
         std::to_string(screen_rows + layout.board_rows) + ".";
}

std::vector<std::string> too_small_notice(TerminalSize needed, TerminalSize actual) {
  return {
      "This terminal is " + std::to_string(actual.columns) + " x " + std::to_string(actual.rows) +
          ".",
      "The program needs at least " + std::to_string(needed.columns) + " x " +
          std::to_string(needed.rows) + " (columns x rows).",
      "Enlarge the window: the board keeps running meanwhile.",
  };
}

CursesTerminal::CursesTerminal(CursesLayout layout, CursesSources sources, KeyQueue& keys,
                               TerminalLost lost)
    : layout_(layout), sources_(std::move(sources)), keys_(keys), lost_(std::move(lost)) {}

CursesTerminal::~CursesTerminal() { stop(std::chrono::milliseconds(2000)); }

Outcome<> CursesTerminal::start() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    return Outcome<>::failed("standard input and output must be a terminal");
  }
  have_saved_modes_ = tcgetattr(STDIN_FILENO, &saved_modes_) == 0;
  thread_ = std::thread([this] { run(); });
  std::unique_lock<std::mutex> guard(state_mutex_);
  state_changed_.wait(guard, [this] { return state_ != State::starting; });
  if (state_ == State::failed) {
    guard.unlock();
    thread_.join();
    return Outcome<>::failed(start_error_);
  }
  return Done{};
}

bool CursesTerminal::stop(std::chrono::milliseconds patience) {
  if (!thread_.joinable()) return true;
  stopping_ = true;
  std::unique_lock<std::mutex> guard(state_mutex_);
  if (!state_changed_.wait_for(guard, patience, [this] { return state_ == State::ended; })) {
    // The thread is stuck in a write to a terminal nobody reads: put the modes back without
    // writing anything and leave the thread to the process's end.
    crash_restore::forget_terminal();
    if (have_saved_modes_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes_);
    thread_.detach();
    return false;
  }
  guard.unlock();
  thread_.join();
  return true;
}

void CursesTerminal::run() {
  pthread_setname_np(pthread_self(), "sb-terminal");
  bool lost = false;
  try {
    std::string error;
    const bool opened = open_screen(error);
    {
      std::lock_guard<std::mutex> guard(state_mutex_);
      state_ = opened ? State::running : State::failed;
      start_error_ = error;
    }
    state_changed_.notify_all();
    if (!opened) return;
    while (!stopping_) {
      try {
        read_keys();
      } catch (const std::bad_alloc&) {
        // A pass without memory is left out and the match goes on; the next one draws anew.
        drawn_once_ = false;
      }
      if (terminal_hung_up()) {
        lost = true;
        break;
      }
      if (bell_.exchange(false)) beep();
    }
  } catch (...) {
    lost = true;
    std::lock_guard<std::mutex> guard(state_mutex_);
    if (state_ == State::starting) {
      state_ = State::failed;
      start_error_ = "the terminal could not be set up";
    }
  }
  close_screen();
  {
    std::lock_guard<std::mutex> guard(state_mutex_);
    state_ = State::ended;
  }
  state_changed_.notify_all();
  if (lost && !stopping_) lost_();
}

bool CursesTerminal::open_screen(std::string& error) {
  std::setlocale(LC_ALL, "");
  unicode_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    const char* term = std::getenv("TERM");
    error = std::string("cannot use the terminal type '") + (term != nullptr ? term : "") +
            "': set TERM to the terminal's type, for example xterm-256color";
    return false;
  }
  screen_ = screen;
  set_escdelay(escape_delay_ms);
  raw();  // also turns off flow control, so Ctrl-S and Ctrl-Q reach the program as keys
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  curs_set(0);
  timeout(key_wait_ms);
  ColourDepth depth = ColourDepth::monochrome;
  if (has_colors()) {
    start_color();
    depth = colour_depth_for(COLORS, COLOR_PAIRS);
    init_colour_pairs(depth);
  }
  colour_depth_ = static_cast<int>(depth);
  if (have_saved_modes_) crash_restore::remember_terminal(saved_modes_, leave_sequence());
  return true;
}

void CursesTerminal::close_screen() {
  if (screen_ == nullptr) return;
  crash_restore::forget_terminal();
  endwin();
  delscreen(static_cast<SCREEN*>(screen_));
  screen_ = nullptr;
  if (have_saved_modes_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes_);
}

void CursesTerminal::read_keys() {
  bool resized = false;
  // The first read waits up to a drawing period; the rest take what is already there.
  for (int key = getch(); key != ERR; key = getch()) {
    if (key == KEY_RESIZE) {
      resized = true;
    } else {
      const KeyBytes bytes = map_curses_key(key);
      keys_.push(std::span<const uint8_t>(bytes.bytes, bytes.count));
    }
    timeout(0);
  }
  timeout(key_wait_ms);
  draw(resized);
}

void CursesTerminal::draw(bool resized) {
  const TerminalSize actual{COLS, LINES};
  const TerminalSize needed = required_size(layout_);
  const bool too_small = actual.columns < needed.columns || actual.rows < needed.rows;

  ScreenCells cells{};
  if (layout_.console && !too_small) sources_.copy_screen(cells);
  std::string board;
  if (!too_small && board_fits(layout_, actual)) sources_.copy_board_drawing(board);
  std::vector<std::string> notices;
  if (too_small) {
    notices = too_small_notice(needed, actual);
  } else {
    if (std::string hint = board_hint(layout_, actual); !hint.empty()) notices.push_back(hint);
    if (sources_.notices) {
      for (std::string& line : sources_.notices()) notices.push_back(std::move(line));
    }
  }

  if (drawn_once_ && !resized && cells == drawn_cells_ && board == drawn_board_ &&
      notices == drawn_notices_) {
    return;
  }
  if (resized || !drawn_once_ || board.size() != drawn_board_.size() || notices != drawn_notices_) {
    erase();
  }
  int row = 0;
  if (layout_.console && !too_small) {
    draw_console(cells);
    row = screen_rows;
  }
  attrset(A_NORMAL);
  for (const std::string& line : split_lines(board)) mvaddstr(row++, 0, line.c_str());
  for (const std::string& line : notices) {
    if (row >= actual.rows) break;
    mvaddnstr(row++, 0, line.c_str(), actual.columns);
  }
  refresh();
  drawn_cells_ = cells;
  drawn_board_ = board;
  drawn_notices_ = std::move(notices);
  drawn_once_ = true;
}

void CursesTerminal::draw_console(const ScreenCells& cells) {
  const auto depth = static_cast<ColourDepth>(colour_depth_);
  for (int r = 0; r < screen_rows; ++r) {
    for (int c = 0; c < screen_columns; ++c) {
      const ScreenCell& cell = cells[r][c];
      const CellStyle style = style_of(cell.attribute, depth);
      attr_t attributes = A_NORMAL;
      if (style.bold) attributes |= A_BOLD;
      if (style.reverse) attributes |= A_REVERSE;
      const char32_t code_point = cp437_to_unicode(cell.character);
      if (unicode_) {
        const wchar_t text[2] = {static_cast<wchar_t>(code_point), L'\0'};
        cchar_t shown{};
        setcchar(&shown, text, attributes, style.pair, nullptr);
        mvadd_wch(r, c, &shown);
      } else {
        mvaddch(r, c,
                static_cast<chtype>(static_cast<unsigned char>(ascii_fallback(code_point))) |
                    attributes | static_cast<chtype>(COLOR_PAIR(style.pair)));
      }
    }
  }
}

}  // namespace sb
