#pragma once
// Turns the snapshots a program's tick publishes into the match's events: compares each snapshot
// with the one seen before it, numbers the events, writes each as its line and hands it to every
// sink (the match log, the broker link), and hands the snapshot to the state sink whenever the
// match changed (the feed's state document). It never touches the tick: it is called with
// snapshot copies on a thread of its own (or, in a simulation, after each simulated tick).

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "log/event_detector.h"
#include "log/event_line.h"
#include "runtime/record_fields.h"
#include "support/match_event.h"
#include "support/tick_snapshot.h"

namespace sb {

struct EventEntry {
  uint64_t seq = 0;
  std::string line;  // without a line end
};

class EventSink {
 public:
  virtual ~EventSink() = default;
  // Called in the order of the sequence numbers; must not wait for anything slow.
  virtual void accept(const EventEntry& entry) = 0;
};

struct WatchedProgram {
  std::string name;
  std::span<const RecordField> fields;
  // The teams' names the program was given, carried by the "start" event; empty: none given.
  std::string home_name = {};
  std::string guest_name = {};
};

class MatchWatcher {
 public:
  using WallClock = std::function<std::chrono::system_clock::time_point()>;
  using StateSink = std::function<void(const TickSnapshot& snapshot)>;

  MatchWatcher(const WatchedProgram& program, std::vector<EventSink*> sinks, StateSink state,
               WallClock wall_clock);

  // A sink, or the state sink, given after the watcher was made; before the first snapshot, so
  // that the sink sees every event.
  void add_sink(EventSink& sink);
  void set_state_sink(StateSink state);

  // The next snapshot the reader got: the first gives the "start" event, every later one the
  // events since the one before.
  void observe(const TickSnapshot& snapshot);
  // An event that the record does not show, told as it is, with the match as last observed.
  void post(MatchEvent event);

  uint64_t events_posted() const;
  const MatchFields& fields() const { return detector_.fields(); }

 private:
  void post_locked(const MatchEvent& event);

  const std::string program_;
  const std::string home_name_;
  const std::string guest_name_;
  const EventDetector detector_;
  const WallClock wall_clock_;
  mutable std::mutex mutex_;
  std::vector<EventSink*> sinks_;
  StateSink state_;
  std::optional<TickSnapshot> last_;
  uint64_t seq_ = 0;
};

}  // namespace sb
