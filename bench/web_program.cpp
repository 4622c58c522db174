#include "web_program.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "loopback_port.h"
#include "tick/tick_source.h"

namespace sb::bench {
namespace {

constexpr const char* fake_port_path = "/dev/sb-fake-parport";

void wait_seconds(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

WebProgram::WebProgram(const std::string& binary, const std::filesystem::path& folder,
                       const WebProgramOptions& options)
    : port_log_((folder / "port.log").string()),
      match_file_(folder / "court.match"),
      web_port_(free_loopback_port()) {
  std::filesystem::create_directories(folder);
  std::vector<std::string> args{"--speaker", "none"};
  if (options.logged_port) {
    // The child started below inherits these; this process itself is not affected by them.
    setenv("LD_PRELOAD", SB_FAKE_PARPORT_LIBRARY, 1);
    setenv("SB_FAKE_PARPORT", fake_port_path, 1);
    setenv("SB_FAKE_PARPORT_LOG", port_log_.c_str(), 1);
    args.push_back("--port");
    args.push_back(std::string("ppdev:") + fake_port_path);
  }
  if (options.web) {
    args.push_back("--web");
    args.push_back("127.0.0.1:" + std::to_string(web_port_));
  }
  if (options.resume) {
    args.push_back("--resume");
    args.push_back(match_file_.string());
  }
  session_ = std::make_unique<ConsoleSession>(binary, args, 25, 80, options.descriptor_limit);
  // Left set, these would also reach the next program started, even one with logged_port false.
  for (const char* name : {"LD_PRELOAD", "SB_FAKE_PARPORT", "SB_FAKE_PARPORT_LOG"}) unsetenv(name);
  watcher_ = std::thread([this] {
    struct stat seen {};
    while (!stopping_) {
      struct stat now {};
      if (stat(match_file_.c_str(), &now) == 0 &&
          (now.st_ino != seen.st_ino || now.st_mtim.tv_nsec != seen.st_mtim.tv_nsec ||
           now.st_mtim.tv_sec != seen.st_mtim.tv_sec)) {
        // The first sighting only sets the baseline and is not counted. Two saves within one 5 ms
        // poll count as one.
        if (seen.st_ino != 0) {
          ++saves_;
          last_save_ns_ = monotonic_now_ns();
        }
        seen = now;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  if (!session_->started()) return;
  wait_seconds(1.5);    // the first draw
  session_->type("a");  // the first key is only tested for "x"
  wait_seconds(0.3);
  session_->type(" ");  // the match clock starts
  wait_seconds(0.5);
}

WebProgram::~WebProgram() {
  // Set before the join, which would otherwise never return.
  stopping_ = true;
  watcher_.join();
  session_->finish();
}

int WebProgram::match_file_ended() const {
  std::ifstream file(match_file_);
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("ended ", 0) == 0) return std::atoi(line.c_str() + 6);
  }
  // Also the result when the file has no "ended " line.
  return -1;
}

std::vector<LoggedPortWrite> WebProgram::port_writes() const {
  std::vector<LoggedPortWrite> writes;
  std::ifstream log(port_log_);
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream fields(line);
    uint64_t ns = 0;
    LoggedPortWrite write;
    std::string value;
    // A line without a time and a kind is skipped; one without a value keeps -1. Values are
    // hexadecimal, so "ff" gives 255.
    if (!(fields >> ns >> write.kind)) continue;
    if (fields >> value) write.value = std::stoi(value, nullptr, 16);
    writes.push_back(write);
  }
  return writes;
}

}  // namespace sb::bench
