#pragma once
// Hands every frame the tick publishes to each connected viewer. One thread reads the snapshot
// channel, writes each frame's event text once and queues it for every viewer; the server takes
// each viewer's text from its queue when that viewer's connection can be written. A queue holds
// a bounded number of events: a viewer that falls that far behind is dropped, so no viewer can
// hold the others or the tick.
//
// While nobody watches, the feed thread sleeps without a timeout and formats nothing: the tick's
// publish wakes no one.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/tick_snapshot.h"
#include "web/web_documents.h"

namespace sb::web {

struct FeedLimits {
  std::size_t max_viewers = 256;    // a further viewer is refused
  std::size_t queue_capacity = 64;  // events waiting for one viewer before it is dropped
};

// How a viewer's connection is put to sleep while it has nothing to send, and woken again.
struct ViewerHooks {
  void* target = nullptr;
  void (*sleep)(void* target) = nullptr;  // called under the viewer's lock
  void (*wake)(void* target) = nullptr;   // called once after each sleep, without the lock
};

// What the feed tells its server, on the feed's thread (or the one stopping it).
struct FeedHooks {
  // After one or more viewers were woken together: the server's polling thread must look.
  std::function<void()> after_waking;
  // The feed could not allocate and has stopped handing on frames.
  std::function<void()> on_failure;
};

// One viewer's queue of events.
class Viewer {
 public:
  enum class Take : uint8_t {
    text,     // `copied` bytes of event text
    nothing,  // nothing queued: the viewer's sleep hook was called, its wake hook follows
    ended,    // the feed has ended and everything queued before that has been taken
    dropped,  // the viewer fell a whole queue behind; what it held is let go
  };

  explicit Viewer(std::size_t capacity);

  // Copies queued event text into out, at most max bytes; an event cut off where out is full
  // goes on at the next call. Allocates nothing.
  Take take(char* out, std::size_t max, std::size_t& copied);
  // Set by the server before the first take.
  void attach(ViewerHooks hooks);
  bool dropped() const;

 private:
  friend class FrameFeed;
  enum class Queued : uint8_t { kept, kept_and_woken, dropped };
  // Under the viewer's lock; the caller calls wake() when told so, once it has let go of its
  // own locks.
  Queued push(const std::shared_ptr<const std::string>& event);
  bool close();  // true: the viewer was asleep and must be woken
  // Its place goes to a new viewer: it is let go as one that fell behind is. True as close.
  bool give_way();
  void wake();

  mutable std::mutex mutex_;
  ViewerHooks hooks_;
  std::vector<std::shared_ptr<const std::string>> ring_;  // fixed size: the queue's capacity
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  std::size_t offset_ = 0;  // bytes of the event at head_ already taken
  bool asleep_ = false;
  bool closed_ = false;
  bool dropped_ = false;
  uint64_t group_ = 0;  // its address group (connection_budget.h); the feed's, under its lock
};

struct FeedFigures {
  uint64_t viewers = 0;            // viewers connected now
  uint64_t frames = 0;             // frames turned into events
  uint64_t frames_skipped = 0;     // snapshots a watched feed never saw (its thread woke too late)
  uint64_t viewers_dropped = 0;    // viewers dropped for falling behind
  uint64_t viewers_refused = 0;    // viewers refused because the feed had stopped
  uint64_t viewers_given_way = 0;  // viewers whose place went to a new one
};

class FrameFeed {
 public:
  FrameFeed(SnapshotChannel& channel, ProgramFacts facts, FeedLimits limits, FeedHooks hooks = {});
  ~FrameFeed();
  FrameFeed(const FrameFeed&) = delete;
  FrameFeed& operator=(const FrameFeed&) = delete;

  void start();
  // Ends the feed thread, hands on a snapshot published since it last looked, then closes every
  // viewer; each still takes the events already queued for it. Never waits for a viewer.
  void stop();

  // A new viewer from the address group `group` (connection_budget.h) whose queue starts with
  // the latest frame, or with the next one when the latest has not been formatted yet; where
  // max_viewers are connected already, the one place_to_give_way names is let go for it.
  // nullptr once the feed has stopped.
  std::shared_ptr<Viewer> subscribe(uint64_t group = 0);
  // The viewer has gone; its place is free again.
  void unsubscribe(const std::shared_ptr<Viewer>& viewer);

  std::size_t viewer_count() const;
  FeedFigures figures() const;

 private:
  void run();
  // Under mutex_: queues the event of this snapshot for every viewer, closing them all when it
  // is the program's last; the viewers that were asleep go to to_wake_.
  void hand_on(const TickSnapshot& snapshot, const std::shared_ptr<const std::string>& event);
  void queue_for_all(const std::shared_ptr<const std::string>& event);
  // Under waking_ and mutex_: the place named by place_to_give_way is let go.
  void make_room_for(uint64_t group);
  void close_all();
  // Under waking_, without mutex_: wakes the viewers collected in to_wake_.
  void wake_collected();

  SnapshotChannel& channel_;
  const ProgramFacts facts_;
  const FeedLimits limits_;
  const FeedHooks hooks_;
  const std::shared_ptr<const std::string> idle_comment_;

  // Waking a viewer calls into the server; it is done holding waking_ but not mutex_, so that
  // the server may call subscribe or unsubscribe meanwhile. Order: waking_, mutex_, a viewer's.
  std::mutex waking_;
  std::mutex stopping_mutex_;        // one stop at a time: the server's and the host's may meet
  mutable std::mutex mutex_;         // everything below but the counters
  std::condition_variable watched_;  // a viewer came, or the feed stops
  std::vector<std::shared_ptr<Viewer>> viewers_;
  std::vector<std::shared_ptr<Viewer>> to_wake_;  // reserved for max_viewers
  std::shared_ptr<const std::string> latest_event_;
  uint64_t latest_version_ = 0;  // the snapshot latest_event_ was made from
  bool ended_ = false;
  bool stopping_ = false;
  bool watched_at_last_frame_ = false;
  std::chrono::steady_clock::time_point last_sent_;
  std::thread thread_;

  std::atomic<uint64_t> frames_{0};
  std::atomic<uint64_t> frames_skipped_{0};
  std::atomic<uint64_t> viewers_dropped_{0};
  std::atomic<uint64_t> viewers_refused_{0};
  std::atomic<uint64_t> viewers_given_way_{0};
};

}  // namespace sb::web
