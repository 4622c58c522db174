#include "feed/feed_session.h"

namespace sb {
namespace {

constexpr std::chrono::milliseconds stop_poll{50};

std::vector<feed::EventSink*> sinks_of(const FeedParts& parts) {
  std::vector<feed::EventSink*> sinks;
  if (parts.log) sinks.push_back(parts.log.get());
  if (parts.link) sinks.push_back(parts.link.get());
  return sinks;
}

feed::MatchWatcher::StateSink state_sink_of(const FeedParts& parts) {
  if (!parts.link) return nullptr;
  feed::MqttLink* link = parts.link.get();
  return [link](const std::string& document) { link->state(document); };
}

}  // namespace

FeedSession::FeedSession(SnapshotChannel& channel, const feed::WatchedProgram& program,
                         FeedParts parts)
    : channel_(channel),
      parts_(std::move(parts)),
      watcher_(program, sinks_of(parts_), state_sink_of(parts_),
               [] { return std::chrono::system_clock::now(); }),
      thread_([this](const std::stop_token& stop) { run(stop); }) {}

FeedSession::~FeedSession() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

void FeedSession::run(const std::stop_token& stop) {
  TickSnapshot snapshot;
  while (!stop.stop_requested()) {
    if (!channel_.wait_newer(seen_, snapshot, stop_poll)) continue;
    seen_ = snapshot.version;
    watcher_.observe(snapshot);
  }
}

FeedEndReport FeedSession::finish(const std::string& how, std::chrono::milliseconds patience) {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
  const TickSnapshot last = channel_.latest();
  if (last.version > seen_) watcher_.observe(last);
  watcher_.post(feed::MatchEvent{"end", {}}.with("how", how));
  FeedEndReport report;
  if (parts_.log) report.log = parts_.log->finish(patience);
  if (parts_.link) report.link = parts_.link->finish(patience);
  return report;
}

}  // namespace sb
