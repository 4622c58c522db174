#include "terminal/curses_terminal.h"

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

#include "terminal/crash_restore.h"
#include "terminal/key_mapping.h"
#include "terminal/screen_style.h"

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

// xterm's title stack: the window title saved, and put back.
constexpr const char* title_push = "\033[22;2t";
constexpr const char* title_pop = "\033[23;2t";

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

// A program stopped from outside (SIGTSTP, SIGSTOP) and continued: the shell had the terminal
// meanwhile, set its own modes and wrote on it. The handler wakes the terminal thread, which
// puts the program's modes back and draws the whole screen anew.
struct sigaction continue_action_before {};
std::atomic<bool> continue_pending{false};

void on_continue(int) {
  const int saved_errno = errno;
  continue_pending = true;
  if (const int fd = resize_wake_fd.load(); fd >= 0) add_one(fd);
  errno = saved_errno;
}

void hook_signals(int wake_fd) {
  resize_wake_fd = wake_fd;
  struct sigaction ours {};
  ours.sa_sigaction = on_resize;
  ours.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&ours.sa_mask);
  sigaction(SIGWINCH, &ours, &curses_resize_action);
  struct sigaction continued {};
  continued.sa_handler = on_continue;
  continued.sa_flags = SA_RESTART;
  sigemptyset(&continued.sa_mask);
  sigaction(SIGCONT, &continued, &continue_action_before);
}

void unhook_signals() {
  sigaction(SIGWINCH, &curses_resize_action, nullptr);
  sigaction(SIGCONT, &continue_action_before, nullptr);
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

BelowConsoleRows rows_below(const CursesLayout& layout, const NoticeLines& notices,
                            TerminalSize size) {
  BelowConsoleItems items;
  items.dialog = notices.dialog;
  if (size.columns >= layout.board_columns) items.board_rows = layout.board_rows;
  items.board_required = layout.force_board || !layout.console;
  items.board_hint = board_hint(layout, size);
  items.mode = notices.mode;
  items.live = notices.live;
  items.notes = notices.notes;
  items.legend_entries = layout.legend;
  return lay_out_below_console(items, size.rows - (layout.console ? screen_rows : 0), size.columns);
}

std::string hidden_title(const std::string& name, const std::vector<std::string>& hidden) {
  std::string title = name;
  for (std::size_t i = 0; i < hidden.size(); ++i) {
    title += i == 0 ? ": " : " | ";
    const std::string& text = hidden[i];
    for (std::size_t at = 0; at < text.size(); ++at) {
      const auto byte = static_cast<unsigned char>(text[at]);
      // C0 controls and DEL, and C1 controls (U+0080..U+009F, 0xC2 0x80..0x9F in UTF-8): a
      // terminal could take them for the end of the title or for a sequence of its own.
      if (byte < 0x20 || byte == 0x7F) continue;
      if (byte == 0xC2 && at + 1 < text.size() &&
          (static_cast<unsigned char>(text[at + 1]) & 0xE0) == 0x80) {
        ++at;
        continue;
      }
      title += text[at];
    }
  }
  return title;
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
  bells_rung_.fetch_add(1, std::memory_order_relaxed);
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
    // The title names the program from the start, not the program that ran before.
    write_title(hidden_title(layout_.title, {}));
    draw(false);
    epoll_event ready[2];
    int wait_ms = sound_bells();
    while (!stopping_) {
      const int count = epoll_wait(watch_fd_, ready, 2, wait_ms);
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
        if (continue_pending.exchange(false)) {
          // The program's raw modes and keypad mode back, and every cell drawn on a terminal
          // cleared first; the console's cells then once more by the writer, exactly (curses
          // clears a run of blanks to the end of a line in the background colour alone).
          reset_prog_mode();
          clearok(curscr, TRUE);
          drawn_once_ = false;
          repaint_console_ = true;
        }
        if (keys || resize_pending.exchange(false)) resized = read_keys();
        draw(resized);
      } catch (const std::bad_alloc&) {
        // A pass without memory is left out and the match goes on; the next one draws anew.
        drawn_once_ = false;
      }
      wait_ms = sound_bells();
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
  hook_signals(wake_fd_);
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
  unhook_signals();
  // The title says nothing of a program that has ended: the name alone, or the title from before.
  if (title_written_) write_title(hidden_title(layout_.title, {}));
  if (title_stacked_) write_to_terminal(STDOUT_FILENO, title_pop);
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

  bool rows_changed = false;
  const uint64_t notices_version = sources_.notices_version ? sources_.notices_version() : 0;
  if (anew || notices_version != drawn_notices_version_) {
    drawn_notices_version_ = notices_version;  // read first: a change after it wakes the thread
    BelowConsoleRows rows;
    NoticeLines notices;
    if (too_small) {
      rows.above_board = too_small_notice(needed, actual);
    } else {
      if (sources_.notices) notices = sources_.notices();
      rows = rows_below(layout_, notices, actual);
    }
    rows_changed = rows != drawn_rows_;
    if (rows_changed) drawn_rows_ = std::move(rows);
    if (drawn_rows_.hidden != told_hidden_) tell_hidden(drawn_rows_.hidden, notices);
  }
  const std::vector<std::string>& board = drawn_rows_.board ? board_ : no_lines;
  const int board_top =
      (console ? screen_rows : 0) + static_cast<int>(drawn_rows_.above_board.size());

  const bool board_changed = board != drawn_board_;
  if (!anew && !cells_changed && !board_changed && !rows_changed) return;
  // A change of the layout below the console starts from a blank screen; otherwise only what
  // changed is written.
  const bool every_cell = anew || board.size() != drawn_board_.size() || rows_changed;
  if (every_cell || !writer_ready_ || !write_changes(console, board, board_top, actual)) {
    // curses draws. After the writer it knows neither the terminal nor the cells: every cell,
    // on a terminal cleared first.
    const bool whole = every_cell || curses_behind_;
    if (whole) erase();
    if (curses_behind_) clearok(curscr, TRUE);
    curses_behind_ = false;
    if (console) draw_console(cells_, whole);
    attrset(A_NORMAL);
    // The rows are wrapped to the terminal's width already, and there are as many as fit.
    int row = console ? screen_rows : 0;
    if (whole) {
      for (const std::string& line : drawn_rows_.above_board) mvaddstr(row++, 0, line.c_str());
    }
    row = board_top;
    for (std::size_t line = 0; line < board.size(); ++line, ++row) {
      if (!whole && line < drawn_board_.size() && board[line] == drawn_board_[line]) continue;
      mvaddstr(row, 0, board[line].c_str());
    }
    if (whole) {
      for (const std::string& line : drawn_rows_.below_board) mvaddstr(row++, 0, line.c_str());
    }
    refresh();
  }
  if (console && repaint_console_ && writer_ready_) {
    ScreenCells unknown;
    for (auto& row : unknown) row.fill(ScreenCell{0, 0xFF});  // no cell of the program's
    changes_.clear();
    if (writer_.console_changes(unknown, cells_, actual, changes_)) {
      write_to_terminal(STDOUT_FILENO, changes_);
      curses_behind_ = true;
    }
  }
  repaint_console_ = false;
  if (console) drawn_cells_ = cells_;
  if (board_changed) drawn_board_ = board;
  drawn_too_small_ = too_small;
  drawn_once_ = true;
}

int CursesTerminal::sound_bells() {
  bells_due_ += bells_rung_.exchange(0, std::memory_order_relaxed);
  if (bells_due_ == 0) return -1;
  const auto now = std::chrono::steady_clock::now();
  if (now >= next_bell_) {
    beep();
    --bells_due_;
    next_bell_ = now + bell_gap;
    if (bells_due_ == 0) return -1;
  }
  const auto until = std::chrono::ceil<std::chrono::milliseconds>(next_bell_ - now);
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(until.count(), 0));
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
                                   int board_top, TerminalSize size) {
  changes_.clear();
  if (console && !writer_.console_changes(drawn_cells_, cells_, size, changes_)) return false;
  if (!writer_.line_changes(board_top, drawn_board_, board, size, changes_)) return false;
  // A terminal that is gone shows up in the key poll; nothing more to do here.
  write_to_terminal(STDOUT_FILENO, changes_);
  curses_behind_ = true;
  return true;
}

void CursesTerminal::tell_hidden(const std::vector<std::string>& hidden,
                                 const NoticeLines& notices) {
  // The dialog and the board's mode come with the speaker's own beeps: only live notices ring.
  const auto live_count = [&notices](const std::vector<std::string>& lines) {
    return std::count_if(lines.begin(), lines.end(), [&notices](const std::string& line) {
      return line != notices.dialog && line != notices.mode;
    });
  };
  // The bell once for each more live notice without a row, not on every change of its text.
  const bool more_hidden = live_count(hidden) > live_count(told_hidden_);
  if (!hidden.empty() || title_written_) write_title(hidden_title(layout_.title, hidden));
  if (more_hidden) ++bells_due_;
  told_hidden_ = hidden;
}

// The terminal's own way to its title: a status line (tsl, fsl) where terminfo has one, else the
// xterm title sequence where terminfo says the terminal takes it (XT); else none.
void CursesTerminal::write_title(const std::string& text) {
  const auto usable = [](const char* capability) {
    return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
  };
  std::string bytes;
  const char* to_status = tigetstr("tsl");
  const char* from_status = tigetstr("fsl");
  if (tigetflag("hs") > 0 && usable(to_status) && usable(from_status)) {
    bytes = std::string(tiparm(to_status, 0)) + text + from_status;
  } else if (tigetflag("XT") > 0) {
    // The title there before is kept on the terminal's title stack and put back at the end.
    if (!title_written_) bytes = title_push;
    bytes += "\033]2;" + text + "\a";
    title_stacked_ = true;
  } else {
    return;
  }
  write_to_terminal(STDOUT_FILENO, bytes);
  title_written_ = true;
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
