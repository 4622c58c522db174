#pragma once
// Hands every frame the tick publishes to each connected viewer. One thread reads the snapshot
// channel, writes each frame's event text once and queues it for every viewer; each viewer's
// own thread takes its events from its queue. A queue holds a bounded number of events: a viewer
// that falls that far behind is dropped, so no viewer can hold the others or the tick.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tick_snapshot.h"
#include "web/web_documents.h"

namespace sb::web {

struct FeedLimits {
  std::size_t max_viewers = 64;      // a further viewer is refused
  std::size_t queue_capacity = 64;   // events waiting for one viewer before it is dropped
};

// One viewer's queue of events.
class Viewer {
 public:
  enum class Next : uint8_t { event, idle, closed };

  explicit Viewer(std::size_t capacity) : capacity_(capacity) {}

  // Waits up to timeout for the next event. closed: the viewer was dropped, the feed stopped, or
  // the program ended and every event before that has been taken.
  Next next(std::string& event, std::chrono::milliseconds timeout);
  bool dropped() const;

 private:
  friend class FrameFeed;
  // False when the queue was full: the viewer is then dropped.
  bool push(const std::shared_ptr<const std::string>& event);
  void close();

  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<const std::string>> queue_;
  bool closed_ = false;
  bool dropped_ = false;
};

struct FeedFigures {
  uint64_t viewers = 0;         // viewers connected now
  uint64_t frames = 0;          // frames turned into events
  uint64_t frames_skipped = 0;  // snapshots the feed thread never saw (it woke too late)
  uint64_t viewers_dropped = 0; // viewers dropped for falling behind
  uint64_t viewers_refused = 0; // viewers refused because the feed was full
};

class FrameFeed {
 public:
  FrameFeed(SnapshotChannel& channel, ProgramFacts facts, FeedLimits limits);
  ~FrameFeed();
  FrameFeed(const FrameFeed&) = delete;
  FrameFeed& operator=(const FrameFeed&) = delete;

  void start();
  // Ends the feed thread, hands on a snapshot published since it last looked, then closes every
  // viewer; each still takes the events already queued for it.
  void stop();

  // A new viewer whose queue starts with the latest frame, if there is one; nullptr when
  // max_viewers are already connected.
  std::shared_ptr<Viewer> subscribe();
  // The viewer has gone; its place is free again.
  void unsubscribe(const std::shared_ptr<Viewer>& viewer);

  std::size_t viewer_count() const;
  FeedFigures figures() const;

 private:
  void run();
  void broadcast(const TickSnapshot& snapshot);

  SnapshotChannel& channel_;
  const ProgramFacts facts_;
  const FeedLimits limits_;

  mutable std::mutex mutex_;  // viewers_, latest_event_, ended_
  std::vector<std::shared_ptr<Viewer>> viewers_;
  std::shared_ptr<const std::string> latest_event_;
  bool ended_ = false;

  // The version last handed on, by the feed thread (and by stop() once that thread has ended).
  // Version 0 is the empty channel, so the first wait hands over the latest snapshot at once.
  uint64_t seen_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::atomic<uint64_t> frames_{0};
  std::atomic<uint64_t> frames_skipped_{0};
  std::atomic<uint64_t> viewers_dropped_{0};
  std::atomic<uint64_t> viewers_refused_{0};
};

}  // namespace sb::web
