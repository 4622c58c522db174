#include "log/match_events.h"

#include <pthread.h>

#include <chrono>
#include <new>

namespace sb {
namespace {

constexpr std::chrono::milliseconds stop_poll{50};

}  // namespace

MatchEvents* MatchEvents::of(HostContext& context) {
  if (MatchEvents* made = context.shelf.find<MatchEvents>()) return made;
  if (context.record.fields.empty()) return nullptr;
  const WatchedProgram program{context.program.name, context.record.fields,
                               context.options.home_name, context.options.guest_name};
  return &context.shelf.put(
      std::make_shared<MatchEvents>(context.snapshots, program, context.posted_events));
}

MatchEvents::MatchEvents(SnapshotChannel& channel, const WatchedProgram& program, EventRoute& route)
    : channel_(channel),
      route_(route),
      watcher_(program, {}, nullptr, [] { return std::chrono::system_clock::now(); }),
      thread_([this](const std::stop_token& stop) { run(stop); }) {
  route_.set_receiver([this](const MatchEvent& event) { watcher_.post(event); });
}

MatchEvents::~MatchEvents() {
  route_.drop_receiver();
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

void MatchEvents::run(const std::stop_token& stop) {
  pthread_setname_np(pthread_self(), "sb-events");
  try {
    TickSnapshot snapshot;
    while (!stop.stop_requested()) {
      if (!channel_.wait_newer(seen_, snapshot, stop_poll)) continue;
      seen_ = snapshot.version;
      watcher_.observe(snapshot);
    }
  } catch (const std::bad_alloc&) {
    // No more events are read; the log and the feed keep what they have.
    *out_of_memory_ = true;
  }
}

void MatchEvents::finish(const std::string& how) {
  if (finished_) return;
  finished_ = true;
  route_.drop_receiver();
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
  if (*out_of_memory_) return;
  const TickSnapshot last = channel_.latest();
  if (last.version > seen_) watcher_.observe(last);
  watcher_.post(MatchEvent{"end", {}}.with("how", how));
}

}  // namespace sb
