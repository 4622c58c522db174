#include "log/match_log.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <thread>

#include "support/option_file.h"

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
  // A regular file only, opened without blocking or following a link: a FIFO would hold the
  // start before any signal could end it, and a link would append to whatever it points to.
  OpenedOptionFile opened = open_option_file(file, {O_RDWR | O_APPEND, IfMissing::create});
  if (!opened.ok()) {
    error = "match log: " + opened.error + "; events are not logged";
    return nullptr;
  }
  const int fd = opened.file.fd();
  // A line cut short by a crash is closed, so that the next event starts a line of its own.
  bool line_open = false;
  if (opened.file.facts().st_size > 0) {
    char last = '\n';
    if (pread(fd, &last, 1, opened.file.facts().st_size - 1) != 1) last = '\n';
    line_open = last != '\n';
  }
  if (opened.file.created()) sync_folder_of(file);
  return std::unique_ptr<MatchLog>(
      new MatchLog(opened.file.release(), file, std::move(problem), line_open));
}

MatchLog::MatchLog(int fd, std::string file, ProblemSink problem, bool line_open)
    : fd_(fd),
      file_(std::move(file)),
      problem_(std::move(problem)),
      line_open_(line_open),
      thread_([this](const std::stop_token& stop) { run(stop); }) {}

MatchLog::~MatchLog() {
  thread_.request_stop();
  wake_.notify_all();
  thread_.join_until(std::chrono::steady_clock::time_point::max());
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
  // A line that reached the file only in part (a full disk, a crash) is closed first, in the
  // same write as the line, so that the line is never appended to the cut one.
  const std::string text = line_open_ ? "\n" + line : line;
  std::size_t written = 0;
  std::string error = write_all(fd_, text, written);
  if (written > 0) line_open_ = text[written - 1] != '\n';
  if (error.empty() && fdatasync(fd_) != 0) error = errno_text();
  return error;
}

void MatchLog::run(const std::stop_token& stop) {
  pthread_setname_np(pthread_self(), "sb-log");
  try {
    write_lines(stop);
  } catch (const std::bad_alloc&) {
    // Nothing more is written; the feed's watch of out_of_memory() tells the operator.
    *out_of_memory_ = true;
  }
}

void MatchLog::write_lines(const std::stop_token& stop) {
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
    while (!waiting_.empty() && !*out_of_memory_ && std::chrono::steady_clock::now() < give_up) {
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      lock.lock();
    }
  }
  thread_.request_stop();
  const bool ended = thread_.join_until(give_up);
  const std::lock_guard<std::mutex> guard(mutex_);
  report_.unwritten = waiting_.size();
  report_.out_of_memory = *out_of_memory_;
  report_.abandoned = !ended;
  return report_;
}

}  // namespace sb
