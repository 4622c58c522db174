#include "curses_terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

constexpr int escape_delay_ms = 25;

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

const std::vector<std::string> no_lines;

void add_one(int fd) {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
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

// curses learns of a resize from its own SIGWINCH handler and reports it at the next key read.
// The terminal thread sleeps until woken, so the handler put in front of curses' one also wakes
// it. A signal handler is the process's own, like the terminal: one of each.
struct sigaction curses_resize_action {};
std::atomic<int> resize_wake_fd{-1};
std::atomic<bool> resize_pending{false};

void on_resize(int signal, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  if ((curses_resize_action.sa_flags & SA_SIGINFO) != 0) {
    curses_resize_action.sa_sigaction(signal, info, context);
  } else if (curses_resize_action.sa_handler != SIG_DFL &&
             curses_resize_action.sa_handler != SIG_IGN) {
    curses_resize_action.sa_handler(signal);
  }
  resize_pending = true;
  if (const int fd = resize_wake_fd.load(); fd >= 0) add_one(fd);
  errno = saved_errno;
}

void hook_resize(int wake_fd) {
  resize_wake_fd = wake_fd;
  struct sigaction ours {};
  ours.sa_sigaction = on_resize;
  ours.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&ours.sa_mask);
  sigaction(SIGWINCH, &ours, &curses_resize_action);
}

void unhook_resize() {
  sigaction(SIGWINCH, &curses_resize_action, nullptr);
  resize_wake_fd = -1;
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
    : layout_(layout),
      sources_(std::move(sources)),
      keys_(keys),
      lost_(std::move(lost)),
      wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CursesTerminal::~CursesTerminal() {
  // A thread left stuck in a write keeps its event counter: the process ends around it.
  if (stop(std::chrono::milliseconds(2000)) && wake_fd_ >= 0) close(wake_fd_);
}

void CursesTerminal::wake() { add_one(wake_fd_); }

void CursesTerminal::ring_bell() {
  bell_ = true;
  wake();
}

Outcome<> CursesTerminal::start() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    return Outcome<>::failed("standard input and output must be a terminal");
  }
  if (wake_fd_ < 0) {
    return Outcome<>::failed("cannot make the terminal thread's event counter");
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
  wake();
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
    draw(false);
    epoll_event ready[2];
    while (!stopping_) {
      const int count = epoll_wait(watch_fd_, ready, 2, -1);
      if (count < 0) {
        if (errno == EINTR) continue;
        lost = true;
        break;
      }
      bool keys = false;
      bool hung_up = false;
      for (int i = 0; i < count; ++i) {
        if (ready[i].data.fd == wake_fd_) continue;  // woken: the changes are looked for below
        hung_up = hung_up || (ready[i].events & (EPOLLHUP | EPOLLERR)) != 0;
        keys = keys || (ready[i].events & EPOLLIN) != 0;
      }
      if (hung_up) {
        lost = true;
        break;
      }
      try {
        bool resized = false;
        if (keys || resize_pending.exchange(false)) resized = read_keys();
        draw(resized);
      } catch (const std::bad_alloc&) {
        // A pass without memory is left out and the match goes on; the next one draws anew.
        drawn_once_ = false;
      }
      if (bell_.exchange(false)) beep();
      follow_the_tick();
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
  // The thread sleeps on the keys and its event counter; epoll keeps both watched between
  // wake-ups instead of setting the watch up again every time.
  watch_fd_ = epoll_create1(EPOLL_CLOEXEC);
  epoll_event keys{};
  keys.events = EPOLLIN;
  keys.data.fd = STDIN_FILENO;
  epoll_event wakes{};
  // Edge-triggered: every wake() reports once, and the counter need never be read back.
  wakes.events = EPOLLIN | EPOLLET;
  wakes.data.fd = wake_fd_;
  if (watch_fd_ < 0 || epoll_ctl(watch_fd_, EPOLL_CTL_ADD, STDIN_FILENO, &keys) != 0 ||
      epoll_ctl(watch_fd_, EPOLL_CTL_ADD, wake_fd_, &wakes) != 0) {
    error = std::string("cannot watch the terminal for keys: ") + std::strerror(errno);
    return false;
  }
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
  leaveok(stdscr, TRUE);  // the cursor is hidden: no move back to it after each update
  typeahead(-1);          // keys are read as they come, not looked for in every update
  timeout(0);             // the thread waits in epoll; a read takes only what is there
  hook_resize(wake_fd_);
  ColourDepth depth = ColourDepth::monochrome;
  if (has_colors()) {
    start_color();
    depth = colour_depth_for(COLORS, COLOR_PAIRS);
    init_colour_pairs(depth);
  }
  colour_depth_ = static_cast<int>(depth);
  if (have_saved_modes_) crash_restore::remember_terminal(saved_modes_, leave_sequence());
  writer_ready_ = writer_.prepare(depth, unicode_);
  return true;
}

void CursesTerminal::close_screen() {
  if (watch_fd_ >= 0) close(watch_fd_);
  watch_fd_ = -1;
  if (screen_ == nullptr) return;
  crash_restore::forget_terminal();
  unhook_resize();
  endwin();
  delscreen(static_cast<SCREEN*>(screen_));
  screen_ = nullptr;
  if (have_saved_modes_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes_);
}

bool CursesTerminal::read_keys() {
  bool resized = false;
  for (int key = getch(); key != ERR; key = getch()) {
    if (key == KEY_RESIZE) {
      resized = true;
    } else {
      const KeyBytes bytes = map_curses_key(key);
      keys_.push(std::span<const uint8_t>(bytes.bytes, bytes.count));
    }
  }
  return resized;
}

void CursesTerminal::draw(bool resized) {
  const TerminalSize actual{COLS, LINES};
  const TerminalSize needed = required_size(layout_);
  const bool too_small = actual.columns < needed.columns || actual.rows < needed.rows;
  const bool anew = resized || !drawn_once_ || too_small != drawn_too_small_;

  bool cells_changed = false;
  const bool console = layout_.console && !too_small;
  if (console) {
    const uint64_t version = sources_.screen_version();
    if (anew || version != drawn_screen_version_) {
      drawn_screen_version_ = version;  // read first: a change after it wakes the thread again
      sources_.copy_screen(cells_);
      cells_changed = true;
    }
  }
  if (layout_.board_rows > 0) {
    std::string drawing;
    if (sources_.board_drawing_if_changed(drawing)) board_ = split_lines(drawing);
  }
  const std::vector<std::string>& board =
      !too_small && board_fits(layout_, actual) ? board_ : no_lines;

  bool notices_changed = false;
  const uint64_t notices_version = sources_.notices_version ? sources_.notices_version() : 0;
  if (anew || notices_version != drawn_notices_version_) {
    drawn_notices_version_ = notices_version;
    std::vector<std::string> notices;
    if (too_small) {
      notices = too_small_notice(needed, actual);
    } else {
      if (std::string hint = board_hint(layout_, actual); !hint.empty()) notices.push_back(hint);
      if (sources_.notices) {
        for (std::string& line : sources_.notices()) notices.push_back(std::move(line));
      }
    }
    notices_changed = notices != drawn_notices_;
    if (notices_changed) drawn_notices_ = std::move(notices);
  }

  const bool board_changed = board != drawn_board_;
  if (!anew && !cells_changed && !board_changed && !notices_changed) return;
  // A change of the layout below the console starts from a blank screen; otherwise only what
  // changed is written.
  const bool every_cell = anew || board.size() != drawn_board_.size() || notices_changed;
  if (every_cell || !writer_ready_ || !write_changes(console, board, actual)) {
    // curses draws. After the writer it knows neither the terminal nor the cells: every cell,
    // on a terminal cleared first.
    const bool whole = every_cell || curses_behind_;
    if (whole) erase();
    if (curses_behind_) clearok(curscr, TRUE);
    curses_behind_ = false;
    int row = 0;
    if (console) {
      draw_console(cells_, whole);
      row = screen_rows;
    }
    attrset(A_NORMAL);
    for (std::size_t line = 0; line < board.size(); ++line, ++row) {
      if (!whole && line < drawn_board_.size() && board[line] == drawn_board_[line]) continue;
      mvaddstr(row, 0, board[line].c_str());
    }
    if (whole) {
      for (const std::string& line : drawn_notices_) {
        if (row >= actual.rows) break;
        mvaddnstr(row++, 0, line.c_str(), actual.columns);
      }
    }
    refresh();
  }
  if (console) drawn_cells_ = cells_;
  if (board_changed) drawn_board_ = board;
  drawn_too_small_ = too_small;
  drawn_once_ = true;
}

void CursesTerminal::follow_the_tick() {
  if (!sources_.tick_processor) return;
  const int processor = sources_.tick_processor();
  if (processor < 0 || processor == processor_) return;
  // Tried once per move of the tick: a processor the program may not use stays refused.
  processor_ = processor;
  cpu_set_t processors;
  CPU_ZERO(&processors);
  CPU_SET(processor, &processors);
  sched_setaffinity(0, sizeof processors, &processors);
}

bool CursesTerminal::write_changes(bool console, const std::vector<std::string>& board,
                                   TerminalSize size) {
  changes_.clear();
  if (console && !writer_.console_changes(drawn_cells_, cells_, size, changes_)) return false;
  const int board_top = console ? screen_rows : 0;
  if (!writer_.line_changes(board_top, drawn_board_, board, size, changes_)) return false;
  // A terminal that is gone shows up in the key poll; nothing more to do here.
  write_to_terminal(STDOUT_FILENO, changes_);
  curses_behind_ = true;
  return true;
}

void CursesTerminal::draw_console(const ScreenCells& cells, bool every_cell) {
  const auto depth = static_cast<ColourDepth>(colour_depth_);
  for (int r = 0; r < screen_rows; ++r) {
    for (int c = 0; c < screen_columns; ++c) {
      const ScreenCell& cell = cells[r][c];
      if (!every_cell && cell == drawn_cells_[r][c]) continue;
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
