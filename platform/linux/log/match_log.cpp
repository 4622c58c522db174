#include "log/match_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "support/counted.h"

namespace sb {
namespace {

constexpr std::chrono::seconds retry_after{1};

std::string errno_text() { return std::strerror(errno); }

// Syncs the folder that holds file, so that a file just created is found after a power cut.
void sync_folder_of(const std::string& file) {
  std::filesystem::path folder = std::filesystem::path(file).parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Writes all of text; returns the error, empty when done. written tells how much reached the file.
std::string write_all(int fd, const std::string& text, std::size_t& written) {
  written = 0;
  while (written < text.size()) {
    const ssize_t got = write(fd, text.data() + written, text.size() - written);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno_text();
    written += static_cast<std::size_t>(got);
  }
  return {};
}

}  // namespace

std::unique_ptr<MatchLog> MatchLog::open(const std::string& file, ProblemSink problem,
                                         std::string& error) {
  const bool existed = std::filesystem::exists(file);
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    error = "match log: cannot open " + file + ": " + errno_text() + "; events are not logged";
    return nullptr;
  }
  struct stat facts {};
  if (fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
    close(fd);
    error = "match log: " + file + " is not a plain file; events are not logged";
    return nullptr;
  }
  // A line cut short by a crash is closed, so that the next event starts a line of its own.
  if (facts.st_size > 0) {
    const int reader = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    char last = '\n';
    if (reader >= 0) {
      if (pread(reader, &last, 1, facts.st_size - 1) != 1) last = '\n';
      close(reader);
    }
    std::size_t written = 0;
    if (last != '\n' && (!write_all(fd, "\n", written).empty() || fdatasync(fd) != 0)) {
      error = "match log: cannot write " + file + ": " + errno_text() + "; events are not logged";
      close(fd);
      return nullptr;
    }
  }
  if (!existed) sync_folder_of(file);
  return std::unique_ptr<MatchLog>(new MatchLog(fd, file, std::move(problem)));
}

MatchLog::MatchLog(int fd, std::string file, ProblemSink problem)
    : fd_(fd),
      file_(std::move(file)),
      problem_(std::move(problem)),
      thread_([this](const std::stop_token& stop) { run(stop); }) {}

MatchLog::~MatchLog() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
  close(fd_);
}

void MatchLog::accept(const EventEntry& entry) {
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    waiting_.push_back(entry.line + "\n");
  }
  wake_.notify_all();
}

std::string MatchLog::append(const std::string& line) {
  std::size_t written = 0;
  std::string error = write_all(fd_, line, written);
  if (error.empty() && fdatasync(fd_) != 0) error = errno_text();
  // A line that reached the file only in part is closed before the line is tried again.
  if (!error.empty() && written > 0 && written < line.size()) {
    std::size_t closed = 0;
    write_all(fd_, "\n", closed);
  }
  return error;
}

void MatchLog::run(const std::stop_token& stop) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    // finish has waited for the lines within its patience; past a stop nothing more is written.
    if (!wake_.wait(lock, stop, [this] { return !waiting_.empty(); }) || stop.stop_requested()) {
      return;
    }
    const std::string line = waiting_.front();
    lock.unlock();
    const std::string error = append(line);
    lock.lock();
    if (error.empty()) {
      waiting_.pop_front();
      ++report_.written;
      if (failing_) {
        failing_ = false;
        lock.unlock();
        problem_({});
        lock.lock();
      }
      continue;
    }
    report_.last_error = error;
    failing_ = true;
    const std::string text = "match log: writing " + file_ + " failed: " + error + "; " +
                             counted(waiting_.size(), "event waits", "events wait") +
                             ", tried again every second";
    lock.unlock();
    problem_(text);
    lock.lock();
    if (stop.stop_requested()) return;
    wake_.wait_for(lock, stop, retry_after, [] { return false; });
    if (stop.stop_requested()) return;
  }
}

LogReport MatchLog::finish(std::chrono::milliseconds patience) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!waiting_.empty() && std::chrono::steady_clock::now() < give_up) {
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      lock.lock();
    }
  }
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
  const std::lock_guard<std::mutex> guard(mutex_);
  report_.unwritten = waiting_.size();
  return report_;
}

}  // namespace sb
