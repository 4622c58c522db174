#pragma once
// The match log, --log FILE: every event appended as one line of JSON, each line on the disk
// (written and synced) before the next is written; a line that a full disk or a crash cut is
// closed with a line end before the next is written, on a thread of its own so that a slow disk
// delays the log and never the feed or the tick. The events wait in memory while the disk is
// slow or failing (a match makes a few a minute); a failed write is tried again every second
// and told as a live notice until it succeeds. Without memory the thread stops and says so
// through out_of_memory(); the match goes on.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "log/match_watcher.h"
#include "support/bounded_thread.h"

namespace sb {

struct LogReport {
  uint64_t written = 0;
  uint64_t unwritten = 0;  // left in memory when the log was closed
  std::string last_error;
  bool out_of_memory = false;  // the log's thread found no memory and stopped there
  bool abandoned = false;      // its thread was still in a call at the end: it is left running
};

class MatchLog final : public EventSink {
 public:
  // problem: called with the text of a live notice while writing fails, and with "" once it
  // succeeds again.
  using ProblemSink = std::function<void(const std::string& problem)>;

  // Opens FILE for appending (creating it); only a regular file, never through a symbolic link;
  // on failure returns null with the reason in error.
  static std::unique_ptr<MatchLog> open(const std::string& file, ProblemSink problem,
                                        std::string& error);
  ~MatchLog() override;

  void accept(const EventEntry& entry) override;
  // Writes what is still waiting, for at most patience, and closes the file. A thread held in a
  // write for longer is left running (report.abandoned): the log must then not be destroyed.
  LogReport finish(std::chrono::milliseconds patience);
  // Set when the log's thread found no memory and stopped; it outlives the log, so that a
  // watch of it may read it after the end.
  std::shared_ptr<const std::atomic<bool>> out_of_memory_flag() const { return out_of_memory_; }

 private:
  MatchLog(int fd, std::string file, ProblemSink problem, bool line_open);
  void run(const std::stop_token& stop);
  void write_lines(const std::stop_token& stop);
  std::string append(const std::string& line);

  const int fd_;
  const std::string file_;
  const ProblemSink problem_;
  bool line_open_;  // the file ends inside a line; the log thread's own once it runs
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<std::string> waiting_;
  bool failing_ = false;
  LogReport report_;
  const std::shared_ptr<std::atomic<bool>> out_of_memory_ = std::make_shared<std::atomic<bool>>();
  BoundedThread thread_;  // last: starts after every member above is ready
};

}  // namespace sb
