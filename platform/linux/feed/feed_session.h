#pragma once
// The running feed of one program: the watcher on its thread, reading the tick's snapshots, and
// the sinks it feeds (the match log, the broker link), each on a thread of its own.

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "feed/mqtt_link.h"
#include "log/match_log.h"
#include "log/match_watcher.h"
#include "support/bounded_thread.h"
#include "support/tick_snapshot.h"

namespace sb {

struct FeedParts {
  std::unique_ptr<feed::MatchLog> log;
  std::unique_ptr<feed::MqttLink> link;
};

struct FeedEndReport {
  std::optional<feed::LogReport> log;
  std::optional<feed::LinkReport> link;
};

// Which of the feed's threads stopped for lack of memory, for a watch on the notice line: it
// outlives the session, and only reads flags the threads set.
struct FeedMemoryWatch {
  std::shared_ptr<const std::atomic<bool>> watcher;
  std::shared_ptr<const std::atomic<bool>> log;   // null without a match log
  std::shared_ptr<const std::atomic<bool>> link;  // null without a broker link
  // "" while every part runs.
  std::string text() const;
};

class FeedSession {
 public:
  FeedSession(SnapshotChannel& channel, const feed::WatchedProgram& program, FeedParts parts);
  ~FeedSession();
  FeedSession(const FeedSession&) = delete;
  FeedSession& operator=(const FeedSession&) = delete;

  // An event that the record does not show, from any thread but the tick.
  void post(feed::MatchEvent event) { watcher_.post(std::move(event)); }

  // Stops the watcher after it has read the last snapshot, posts the "end" event (how: "quit"
  // or "signal"), and closes the log and the link, both within patience. A part whose thread
  // is still held in a call then is left running, never destroyed (see BoundedThread).
  FeedEndReport finish(const std::string& how, std::chrono::milliseconds patience);

  FeedMemoryWatch memory_watch() const;

 private:
  void run(const std::stop_token& stop);

  SnapshotChannel& channel_;
  FeedParts parts_;
  feed::MatchWatcher watcher_;
  uint64_t seen_ = 0;
  // The watcher's thread stopped.
  const std::shared_ptr<std::atomic<bool>> out_of_memory_ = std::make_shared<std::atomic<bool>>();
  BoundedThread thread_;  // last: starts after every member above is ready
};

}  // namespace sb
