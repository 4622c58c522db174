#include "console_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "process_probe.h"

namespace sb::bench {
namespace {

constexpr std::size_t kept_text_bytes = 256 * 1024;

}  // namespace

ConsoleSession::ConsoleSession(const std::string& binary, const std::vector<std::string>& args,
                               int rows, int columns, long descriptor_limit) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    setenv("TERM", "xterm-256color", 1);
    if (descriptor_limit > 0) {
      rlimit limit{};
      // Reading the present limits first keeps the hard limit as it was; only the soft one
      // changes.
      getrlimit(RLIMIT_NOFILE, &limit);
      limit.rlim_cur = static_cast<rlim_t>(descriptor_limit);
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    std::perror(binary.c_str());
    // _exit skips the exit handlers and stdio buffers copied from the parent; 127 is the shell's
    // status for a command not found.
    _exit(127);
  }
  if (pid_ > 0) reader_ = std::thread([this] { drain(); });
}

ConsoleSession::~ConsoleSession() { finish(); }

void ConsoleSession::drain() {
  char buffer[65536];
  while (!closing_.load()) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) break;  // the program has closed its terminal
    output_bytes_ += static_cast<uint64_t>(got);
    const std::lock_guard<std::mutex> guard(text_mutex_);
    text_.append(buffer, static_cast<std::size_t>(got));
    if (text_.size() > kept_text_bytes) text_.erase(0, text_.size() - kept_text_bytes);
  }
}

std::string ConsoleSession::recent_text() const {
  std::string raw;
  {
    const std::lock_guard<std::mutex> guard(text_mutex_);
    raw = text_;
  }
  // CSI sequences (ESC [ ... final byte) and two-byte escapes are left out, a cursor move
  // between two runs of text becoming a blank; a title (ESC ] 2; ... BEL) stays as a line.
  std::string text;
  for (std::size_t at = 0; at < raw.size(); ++at) {
    if (raw[at] != '\033') {
      if (raw[at] == '\r' || raw[at] == '\n' || static_cast<unsigned char>(raw[at]) >= 0x20) {
        text += raw[at];
      }
      continue;
    }
    if (at + 1 >= raw.size()) break;
    const char kind = raw[++at];
    if (kind == '[') {
      while (++at < raw.size() && (raw[at] < 0x40 || raw[at] > 0x7E)) {
      }
      text += ' ';
    } else if (kind == ']') {
      // A title (where a notice that finds no row is told) is kept as a line of its own.
      std::string title;
      while (++at < raw.size() && raw[at] != '\a') title += raw[at];
      if (title.rfind("2;", 0) == 0) {
        text += '\n';
        text.append(title, 2);
        text += '\n';
      }
    }
  }
  return text;
}

void ConsoleSession::type(std::string_view bytes) {
  if (master_ >= 0) {
    const ssize_t written = write(master_, bytes.data(), bytes.size());
    (void)written;
  }
}

void ConsoleSession::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

double ConsoleSession::cpu_seconds() const { return sb::bench::cpu_seconds(pid_); }

SessionEnd ConsoleSession::end_by(std::string_view key, int signal, double patience_seconds) {
  SessionEnd end;
  if (pid_ <= 0) return end;
  const auto from = std::chrono::steady_clock::now();
  if (signal != 0) {
    kill(pid_, signal);
  } else {
    type(key);
  }
  const auto give_up = from + std::chrono::duration<double>(patience_seconds);
  int status = 0;
  end.ended = true;
  // waitpid gives 0 while the program runs; the 500 us pause below bounds how finely the end is
  // timed.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > give_up) {
      end.ended = false;
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    usleep(500);
  }
  end.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
  // An end by SIGKILL, signal 9, gives 137.
  if (WIFSIGNALED(status)) end.status = 128 + WTERMSIG(status);
  // The pseudo-terminal's modes are one for both its sides: the master reads what the program
  // left.
  termios modes{};
  end.modes_restored = tcgetattr(master_, &modes) == 0 && (modes.c_lflag & ICANON) != 0 &&
                       (modes.c_lflag & ECHO) != 0;
  pid_ = -1;
  // The join comes before close, so the thread does not poll a descriptor that is closed or
  // already reused.
  closing_ = true;
  if (reader_.joinable()) reader_.join();
  close(master_);
  master_ = -1;
  return end;
}

void ConsoleSession::finish() {
  if (pid_ <= 0) return;
  type("x");
  int status = 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > give_up) {
      kill(pid_, SIGTERM);
      waitpid(pid_, &status, 0);
      break;
    }
    usleep(10000);
  }
  pid_ = -1;
  closing_ = true;
  if (reader_.joinable()) reader_.join();
  close(master_);
  master_ = -1;
}

}  // namespace sb::bench
