#pragma once
// The running feed of one program: the watcher on its thread, reading the tick's snapshots, and
// the sinks it feeds (the match log, the broker link), each on a thread of its own.

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "feed/mqtt_link.h"
#include "log/match_log.h"
#include "log/match_watcher.h"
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

class FeedSession {
 public:
  FeedSession(SnapshotChannel& channel, const feed::WatchedProgram& program, FeedParts parts);
  ~FeedSession();
  FeedSession(const FeedSession&) = delete;
  FeedSession& operator=(const FeedSession&) = delete;

  // An event that the record does not show, from any thread but the tick.
  void post(feed::MatchEvent event) { watcher_.post(std::move(event)); }

  // Stops the watcher after it has read the last snapshot, posts the "end" event (how: "quit"
  // or "signal"), and closes the log and the link, each within its patience.
  FeedEndReport finish(const std::string& how, std::chrono::milliseconds patience);

 private:
  void run(const std::stop_token& stop);

  SnapshotChannel& channel_;
  FeedParts parts_;
  feed::MatchWatcher watcher_;
  uint64_t seen_ = 0;
  std::jthread thread_;  // last: starts after every member above is ready
};

}  // namespace sb
