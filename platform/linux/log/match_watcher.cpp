#include "log/match_watcher.h"

namespace sb {

MatchWatcher::MatchWatcher(const WatchedProgram& program, std::vector<EventSink*> sinks,
                           StateSink state, WallClock wall_clock)
    : program_(program.name),
      home_name_(program.home_name),
      guest_name_(program.guest_name),
      detector_(match_fields_of(program.fields)),
      wall_clock_(std::move(wall_clock)),
      sinks_(std::move(sinks)),
      state_(std::move(state)) {}

void MatchWatcher::add_sink(EventSink& sink) {
  const std::lock_guard<std::mutex> guard(mutex_);
  sinks_.push_back(&sink);
}

void MatchWatcher::set_state_sink(StateSink state) {
  const std::lock_guard<std::mutex> guard(mutex_);
  state_ = std::move(state);
}

void MatchWatcher::observe(const TickSnapshot& snapshot) {
  const std::lock_guard<std::mutex> guard(mutex_);
  bool changed = true;
  if (!last_) {
    last_ = snapshot;
    MatchEvent start{"start", {}};
    start.with("program", program_);
    if (!home_name_.empty()) start.with("home_name", home_name_);
    if (!guest_name_.empty()) start.with("guest_name", guest_name_);
    post_locked(start);
  } else {
    const TickSnapshot before = *last_;
    changed = snapshot.ended != before.ended || match_changed(detector_.fields(), before, snapshot);
    last_ = snapshot;
    for (const MatchEvent& event : detector_.compare(before, snapshot)) post_locked(event);
  }
  if (changed && state_) state_(snapshot);
}

void MatchWatcher::post(MatchEvent event) {
  const std::lock_guard<std::mutex> guard(mutex_);
  post_locked(event);
}

void MatchWatcher::post_locked(const MatchEvent& event) {
  const TickSnapshot match = last_.value_or(TickSnapshot{});
  const uint64_t seq = ++seq_;
  const EventEntry entry{seq, event_line(event, {seq, wall_clock_()}, detector_.fields(), match)};
  for (EventSink* sink : sinks_) sink->accept(entry);
}

uint64_t MatchWatcher::events_posted() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  return seq_;
}

}  // namespace sb
