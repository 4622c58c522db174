#include "pty_program.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace sb::testing {

PtyProgram::PtyProgram(const std::string& program, const std::vector<std::string>& arguments) {
  // Wide enough that the host's lines before the console, broken at the terminal's width, stay
  // whole for the tests to find.
  winsize size{};
  size.ws_col = 240;
  size.ws_row = 40;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // The environment is made before the fork: the child only calls exec.
  std::vector<std::string> environment{"TERM=xterm"};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string_view(*entry).substr(0, 5) != "TERM=") environment.emplace_back(*entry);
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_ = ::forkpty(&terminal_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  if (pid_ > 0) reader_ = std::thread([this] { read_output(); });
}

PtyProgram::~PtyProgram() {
  kill_hard();
  if (reader_.joinable()) reader_.join();
  if (terminal_ >= 0) ::close(terminal_);
}

void PtyProgram::read_output() {
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(terminal_, buffer, sizeof buffer);
    if (got <= 0) return;  // EIO once the program and its terminal are gone
    std::lock_guard<std::mutex> guard(mutex_);
    output_.append(buffer, static_cast<std::size_t>(got));
  }
}

void PtyProgram::type(std::string_view keys) {
  std::size_t done = 0;
  while (done < keys.size()) {
    const ssize_t written = ::write(terminal_, keys.data() + done, keys.size() - done);
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

bool PtyProgram::wait_for_output(std::string_view text, std::chrono::milliseconds patience) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < give_up) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (output_.find(text) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

std::string PtyProgram::output() {
  std::lock_guard<std::mutex> guard(mutex_);
  return output_;
}

void PtyProgram::kill_hard() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

bool PtyProgram::wait_for_exit(std::chrono::milliseconds patience) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  while (pid_ > 0 && std::chrono::steady_clock::now() < give_up) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return pid_ <= 0;
}

void PtyProgram::send_signal(int signal) {
  if (pid_ > 0) ::kill(pid_, signal);
}

}  // namespace sb::testing
