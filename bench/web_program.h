#pragma once
// A console program with its web view, run as its users run it for the web measurements: in a
// pseudo-terminal, with the stand-in parallel port that logs every port write with its time (or
// the virtual board, where the log's cost would blur a CPU figure),
// --web on a free loopback port and --resume on a file of its own (each may be left out), the
// match clock running.
// Also watches the match file, counting its saves (each one a new file renamed into place).

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console_session.h"

namespace sb::bench {

struct LoggedPortWrite {
  char kind = 0;  // 'D' data, 'C' control, 'R' release, 'X' close
  int value = -1;
};

struct WebProgramOptions {
  bool web = true;
  bool resume = true;
  long descriptor_limit = 0;  // when not 0, the program's "ulimit -n"
  bool logged_port = true;    // the stand-in port that logs every write; else the virtual board
};

class WebProgram {
 public:
  WebProgram(const std::string& binary, const std::filesystem::path& folder,
             const WebProgramOptions& options = {});
  ~WebProgram();
  WebProgram(const WebProgram&) = delete;
  WebProgram& operator=(const WebProgram&) = delete;

  bool started() const { return session_->started(); }
  pid_t pid() const { return session_->pid(); }
  uint16_t web_port() const { return web_port_; }
  ConsoleSession& session() { return *session_; }
  const std::string& port_log() const { return port_log_; }

  // Saves seen so far, and the monotonic time (ns) of the last one.
  uint64_t saves() const { return saves_.load(); }
  uint64_t last_save_ns() const { return last_save_ns_.load(); }
  // The match file's "ended" line: 1 after "x", 0 while resumable; -1 when unreadable.
  int match_file_ended() const;
  // The port's writes as logged, in order.
  std::vector<LoggedPortWrite> port_writes() const;

 private:
  std::string port_log_;
  std::filesystem::path match_file_;
  uint16_t web_port_ = 0;
  std::unique_ptr<ConsoleSession> session_;
  std::atomic<uint64_t> saves_{0};
  std::atomic<uint64_t> last_save_ns_{0};
  std::atomic<bool> stopping_{false};
  std::thread watcher_;
};

}  // namespace sb::bench
