#pragma once
// The match's events of one run of a program: read off the snapshots the tick publishes by one
// watcher on a thread of its own, so that every feature that takes them (the match log, the
// feed) gets the same events with the same numbers. The first feature that asks for them makes
// them; the events the match record does not show (an undo) reach them on the context's route.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "log/match_watcher.h"
#include "support/event_route.h"
#include "support/host_context.h"
#include "support/tick_snapshot.h"

namespace sb {

class MatchEvents {
 public:
  // This run's events, made at the first call; null for a program without a match record.
  static MatchEvents* of(HostContext& context);

  MatchEvents(SnapshotChannel& channel, const WatchedProgram& program, EventRoute& route);
  ~MatchEvents();
  MatchEvents(const MatchEvents&) = delete;
  MatchEvents& operator=(const MatchEvents&) = delete;

  // Before the program runs: a sink for every event, and the sink for the match's state.
  void add_sink(EventSink& sink) { watcher_.add_sink(sink); }
  void set_state_sink(MatchWatcher::StateSink state) { watcher_.set_state_sink(std::move(state)); }

  // Once the final snapshot is published: reads it, posts the "end" event (how: "quit" or
  // "signal") and stops. The first feature that stops calls it; a later call does nothing.
  void finish(const std::string& how);

  // Set when the watcher's thread found no memory and stopped: no event is read after it. It
  // outlives the events, so that a watch of it may read it after the end.
  std::shared_ptr<const std::atomic<bool>> out_of_memory_flag() const { return out_of_memory_; }

 private:
  void run(const std::stop_token& stop);

  SnapshotChannel& channel_;
  EventRoute& route_;
  MatchWatcher watcher_;
  uint64_t seen_ = 0;
  bool finished_ = false;
  const std::shared_ptr<std::atomic<bool>> out_of_memory_ = std::make_shared<std::atomic<bool>>();
  std::jthread thread_;  // last: starts after every member above is ready
};

}  // namespace sb
