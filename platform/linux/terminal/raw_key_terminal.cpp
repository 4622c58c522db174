#include "terminal/raw_key_terminal.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>

#include "terminal/crash_restore.h"

namespace sb {

termios single_key_modes(const termios& modes) {
  termios single = modes;
  single.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  single.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
  single.c_cc[VMIN] = 1;
  single.c_cc[VTIME] = 0;
  return single;
}

RawKeyTerminal::RawKeyTerminal(KeyQueue& keys, TerminalLost lost)
    : keys_(keys), lost_(std::move(lost)), stop_fd_(eventfd(0, EFD_CLOEXEC)) {}

RawKeyTerminal::~RawKeyTerminal() {
  stop(std::chrono::milliseconds(0));
  if (stop_fd_ >= 0) close(stop_fd_);
}

Outcome<> RawKeyTerminal::start() {
  if (isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &saved_modes_) != 0) {
    return Outcome<>::failed("standard input must be a terminal");
  }
  if (stop_fd_ < 0) return Outcome<>::failed("cannot make the key reader's event counter");
  const termios single = single_key_modes(saved_modes_);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &single) != 0) {
    return Outcome<>::failed("the terminal's modes cannot be set");
  }
  crash_restore::remember_terminal(saved_modes_, {});
  started_ = true;
  thread_ = std::thread([this] { run(); });
  return Done{};
}

bool RawKeyTerminal::stop(std::chrono::milliseconds) {
  if (!started_) return true;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(stop_fd_, &one, sizeof one);
  if (thread_.joinable()) thread_.join();
  crash_restore::forget_terminal();
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes_);
  started_ = false;
  return true;
}

void RawKeyTerminal::run() {
  pthread_setname_np(pthread_self(), "sb-keys");
  while (true) {
    pollfd sources[2] = {{STDIN_FILENO, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    if (poll(sources, 2, -1) < 0) {
      if (errno == EINTR) continue;
      lost_();
      return;
    }
    if (sources[1].revents != 0) return;
    const pollfd& input = sources[0];
    if ((input.revents & POLLIN) == 0) {
      lost_();
      return;
    }
    uint8_t bytes[64];
    const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count <= 0) {
      lost_();
      return;
    }
    try {
      keys_.push(std::span<const uint8_t>(bytes, static_cast<std::size_t>(count)));
    } catch (const std::bad_alloc&) {
      // Keys read without memory to queue them are lost; the program goes on.
    }
  }
}

}  // namespace sb
