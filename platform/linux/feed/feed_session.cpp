#include "feed/feed_session.h"

#include <pthread.h>

#include <algorithm>
#include <new>
#include <thread>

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
  thread_.join_until(std::chrono::steady_clock::time_point::max());
}

void FeedSession::run(const std::stop_token& stop) {
  pthread_setname_np(pthread_self(), "sb-feed");
  try {
    TickSnapshot snapshot;
    while (!stop.stop_requested()) {
      if (!channel_.wait_newer(seen_, snapshot, stop_poll)) continue;
      seen_ = snapshot.version;
      watcher_.observe(snapshot);
    }
  } catch (const std::bad_alloc&) {
    // No more events are read; the log and the link keep what they have.
    *out_of_memory_ = true;
  }
}

std::string FeedMemoryWatch::text() const {
  const auto stopped = [](const std::shared_ptr<const std::atomic<bool>>& flag) {
    return flag != nullptr && flag->load();
  };
  // Without the watcher no event reaches either part.
  const bool log_stopped = log != nullptr && (stopped(watcher) || stopped(log));
  const bool link_stopped = link != nullptr && (stopped(watcher) || stopped(link));
  if (!log_stopped && !link_stopped) return {};
  if (log_stopped && link_stopped)
    return "the feed and the match log stopped: out of memory; the match goes on";
  return std::string(log_stopped ? "the match log" : "the feed") +
         " stopped: out of memory; the match goes on without it";
}

FeedMemoryWatch FeedSession::memory_watch() const {
  return {out_of_memory_, parts_.log ? parts_.log->out_of_memory_flag() : nullptr,
          parts_.link ? parts_.link->out_of_memory_flag() : nullptr};
}

FeedEndReport FeedSession::finish(const std::string& how, std::chrono::milliseconds patience) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  thread_.request_stop();
  thread_.join_until(std::chrono::steady_clock::time_point::max());  // it waits on nothing long
  if (!*out_of_memory_) {
    const TickSnapshot last = channel_.latest();
    if (last.version > seen_) watcher_.observe(last);
    watcher_.post(feed::MatchEvent{"end", {}}.with("how", how));
  }
  // The log and the link close side by side, so that both are done within patience.
  FeedEndReport report;
  const auto left = [&] {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(
                        give_up - std::chrono::steady_clock::now()));
  };
  std::optional<std::thread> log_closing;
  if (parts_.log) {
    log_closing.emplace([&] { report.log = parts_.log->finish(left()); });
  }
  if (parts_.link) report.link = parts_.link->finish(left());
  if (log_closing) log_closing->join();
  // A part left running keeps its object: the process ends around it.
  if (report.log && report.log->abandoned) static_cast<void>(parts_.log.release());
  if (report.link && report.link->abandoned) static_cast<void>(parts_.link.release());
  return report;
}

}  // namespace sb
