#include "terminal/crash_restore.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>

namespace sb::crash_restore {
namespace {

constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t leave_capacity = 256;
// A terminal nobody reads must not hold the process back from dying.
constexpr int terminal_patience_ms = 100;
constexpr std::size_t alternate_stack_size = 64 * 1024;

std::atomic<PortBackend*> port{nullptr};
PortExitWrites port_writes;  // set before port

std::atomic<bool> terminal_known{false};
termios terminal_modes{};  // set before terminal_known
char leave_bytes[leave_capacity];
std::size_t leave_length = 0;

alignas(16) char alternate_stack[alternate_stack_size];

void write_leave_sequence() {
  std::size_t done = 0;
  while (done < leave_length) {
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    if (poll(&out, 1, terminal_patience_ms) <= 0) return;
    const ssize_t written = write(STDOUT_FILENO, leave_bytes + done, leave_length - done);
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

void on_crash(int signal) {
  // Each part is taken once: a second crash signal inside this handler skips what is done.
  if (PortBackend* backend = port.exchange(nullptr))
    backend->write_exit_values_at_crash(port_writes);
  if (terminal_known.exchange(false)) {
    write_leave_sequence();
    tcsetattr(STDIN_FILENO, TCSANOW, &terminal_modes);
  }
  // The action went back to the default on entry and the signal is not blocked: this ends the
  // process by the signal that crashed it.
  raise(signal);
}

}  // namespace

void install() {
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = on_crash;
  action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal : crash_signals) sigaction(signal, &action, nullptr);
}

void remember_port(PortBackend& backend, const PortExitWrites& writes) {
  port.store(nullptr);
  port_writes = writes;
  port.store(&backend);
}

void forget_port() { port.store(nullptr); }

void remember_terminal(const termios& modes, std::string_view leave_sequence) {
  terminal_known.store(false);
  terminal_modes = modes;
  leave_length = std::min(leave_sequence.size(), leave_capacity - 1);
  std::memcpy(leave_bytes, leave_sequence.data(), leave_length);
  terminal_known.store(true);
}

void forget_terminal() { terminal_known.store(false); }

}  // namespace sb::crash_restore
