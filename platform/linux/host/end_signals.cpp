#include "host/end_signals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

namespace sb {
namespace {

// Every signal whose default action would end the process while the program has nothing to
// gain from that: the operator's and the system's ways of asking a program to stop.
constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

// Signals that only report a failed write; the write's own error says the same.
constexpr int ignored_signals[] = {SIGPIPE, SIGXFSZ};

sigset_t end_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : ending_signals) sigaddset(&set, signal);
  return set;
}

}  // namespace

EndSignals::EndSignals() {
  for (const int signal : ignored_signals) std::signal(signal, SIG_IGN);
  const sigset_t set = end_signal_set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal_fd_ = signalfd(-1, &set, SFD_CLOEXEC);
  request_fd_ = eventfd(0, EFD_CLOEXEC);
}

EndSignals::~EndSignals() {
  // The waiting thread ends only with the process: it is left detached.
  if (thread_.joinable()) thread_.detach();
}

void EndSignals::start(std::function<void(int)> on_end) {
  on_end_ = std::move(on_end);
  thread_ = std::thread([this] { run(); });
}

void EndSignals::request(int signal) {
  int expected = 0;
  requested_.compare_exchange_strong(expected, signal);
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(request_fd_, &one, sizeof one);
}

void EndSignals::restore_mask() {
  const sigset_t set = end_signal_set();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void EndSignals::run() {
  pthread_setname_np(pthread_self(), "sb-signals");
  pollfd sources[2] = {{signal_fd_, POLLIN, 0}, {request_fd_, POLLIN, 0}};
  while (true) {
    if (poll(sources, 2, -1) < 0) continue;
    if ((sources[0].revents & POLLIN) != 0) {
      signalfd_siginfo info{};
      if (read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        on_end_(static_cast<int>(info.ssi_signo));
      }
    }
    if ((sources[1].revents & POLLIN) != 0) {
      uint64_t count = 0;
      [[maybe_unused]] const ssize_t got = read(request_fd_, &count, sizeof count);
      on_end_(requested_.load());
    }
  }
}

}  // namespace sb
