#include "web/frame_feed.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "web/connection_budget.h"

namespace sb::web {
namespace {

// While viewers are connected, how long the feed thread waits for a snapshot before it looks at
// its stop flag again.
constexpr std::chrono::milliseconds poll_interval{100};
// A stream with nothing to say sends a comment this often, so that a gone browser is noticed.
constexpr std::chrono::milliseconds idle_interval{2000};

}  // namespace

Viewer::Viewer(std::size_t capacity) : ring_(std::max<std::size_t>(capacity, 1)) {}

Viewer::Take Viewer::take(char* out, std::size_t max, std::size_t& copied) {
  std::lock_guard<std::mutex> guard(mutex_);
  copied = 0;
  if (dropped_) return Take::dropped;
  while (count_ > 0 && copied < max) {
    const std::string& event = *ring_[head_];
    const std::size_t part = std::min(max - copied, event.size() - offset_);
    std::memcpy(out + copied, event.data() + offset_, part);
    copied += part;
    offset_ += part;
    if (offset_ == event.size()) {
      ring_[head_].reset();
      head_ = (head_ + 1) % ring_.size();
      --count_;
      offset_ = 0;
    }
  }
  if (copied > 0) return Take::text;
  if (closed_) return Take::ended;
  asleep_ = true;
  if (hooks_.sleep != nullptr) hooks_.sleep(hooks_.target);
  return Take::nothing;
}

void Viewer::attach(ViewerHooks hooks) {
  std::lock_guard<std::mutex> guard(mutex_);
  hooks_ = hooks;
}

bool Viewer::dropped() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return dropped_;
}

Viewer::Queued Viewer::push(const std::shared_ptr<const std::string>& event) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (closed_) return Queued::kept;
  if (count_ == ring_.size()) {
    // Behind by a whole queue: what it would show is stale, so it is let go and its browser
    // reconnects to the current frame. A viewer asleep has an empty queue, so it is awake here.
    for (auto& held : ring_) held.reset();
    count_ = 0;
    offset_ = 0;
    closed_ = true;
    dropped_ = true;
    return Queued::dropped;
  }
  ring_[(head_ + count_) % ring_.size()] = event;
  ++count_;
  if (!asleep_) return Queued::kept;
  asleep_ = false;
  return Queued::kept_and_woken;
}

bool Viewer::give_way() {
  std::lock_guard<std::mutex> guard(mutex_);
  for (auto& held : ring_) held.reset();
  count_ = 0;
  offset_ = 0;
  closed_ = true;
  dropped_ = true;
  const bool was_asleep = asleep_;
  asleep_ = false;
  return was_asleep;
}

bool Viewer::close() {
  std::lock_guard<std::mutex> guard(mutex_);
  closed_ = true;
  const bool was_asleep = asleep_;
  asleep_ = false;
  return was_asleep;
}

void Viewer::wake() {
  ViewerHooks hooks;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    hooks = hooks_;
  }
  if (hooks.wake != nullptr) hooks.wake(hooks.target);
}

FrameFeed::FrameFeed(SnapshotChannel& channel, ProgramFacts facts, FeedLimits limits,
                     FeedHooks hooks)
    : channel_(channel),
      facts_(std::move(facts)),
      limits_(limits),
      hooks_(std::move(hooks)),
      idle_comment_(std::make_shared<const std::string>(": idle\n\n")) {
  viewers_.reserve(limits_.max_viewers);
  to_wake_.reserve(limits_.max_viewers);
}

FrameFeed::~FrameFeed() { stop(); }

void FrameFeed::start() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (thread_.joinable() || stopping_) return;
  last_sent_ = std::chrono::steady_clock::now();
  thread_ = std::thread([this] { run(); });
}

void FrameFeed::stop() {
  std::lock_guard<std::mutex> one_stop(stopping_mutex_);
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  watched_.notify_all();
  if (thread_.joinable()) thread_.join();
  // The host publishes the program's last snapshot just before it stops the feed: hand it on,
  // so that every viewer sees how the board was left. Without the memory for it the viewers
  // are closed all the same.
  const TickSnapshot latest = channel_.latest();
  std::shared_ptr<const std::string> last_event;
  try {
    if (viewer_count() > 0 && latest.version > 0) {
      last_event = std::make_shared<const std::string>(frame_event(facts_, latest));
    }
  } catch (const std::bad_alloc&) {
    last_event.reset();
  }
  std::lock_guard<std::mutex> waking(waking_);
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (last_event && latest.version > latest_version_) hand_on(latest, last_event);
    close_all();
  }
  wake_collected();
}

std::shared_ptr<Viewer> FrameFeed::subscribe(uint64_t group) {
  auto viewer = std::make_shared<Viewer>(limits_.queue_capacity);
  viewer->group_ = group;
  const uint64_t current = channel_.latest().version;
  {
    std::lock_guard<std::mutex> waking(waking_);
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (stopping_) {
        ++viewers_refused_;
        return nullptr;
      }
      if (viewers_.size() >= limits_.max_viewers) make_room_for(group);
      // The latest event goes first when it is the latest snapshot's; otherwise the feed thread,
      // woken below, hands on the newer snapshot at once.
      if (latest_event_ && latest_version_ == current) viewer->push(latest_event_);
      if (ended_) {
        viewer->close();
        return viewer;
      }
      viewers_.push_back(viewer);
    }
    wake_collected();
  }
  watched_.notify_all();
  return viewer;
}

void FrameFeed::make_room_for(uint64_t group) {
  std::vector<uint64_t> groups;
  groups.reserve(viewers_.size());
  for (const auto& held : viewers_) groups.push_back(held->group_);
  const std::optional<std::size_t> leaving = place_to_give_way(groups, group);
  if (!leaving) return;
  const auto at = viewers_.begin() + static_cast<long>(*leaving);
  if ((*at)->give_way()) to_wake_.push_back(*at);
  viewers_.erase(at);
  ++viewers_given_way_;
}

void FrameFeed::unsubscribe(const std::shared_ptr<Viewer>& viewer) {
  std::lock_guard<std::mutex> waking(waking_);
  {
    std::lock_guard<std::mutex> guard(mutex_);
    viewers_.erase(std::remove(viewers_.begin(), viewers_.end(), viewer), viewers_.end());
    if (viewers_.empty()) watched_at_last_frame_ = false;
    if (viewer->close()) to_wake_.push_back(viewer);
  }
  wake_collected();
}

std::size_t FrameFeed::viewer_count() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return viewers_.size();
}

FeedFigures FrameFeed::figures() const {
  return {viewer_count(),          frames_.load(),          frames_skipped_.load(),
          viewers_dropped_.load(), viewers_refused_.load(), viewers_given_way_.load()};
}

void FrameFeed::run() {
  pthread_setname_np(pthread_self(), "sb-web-feed");
  try {
    TickSnapshot snapshot;
    while (true) {
      uint64_t after = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        watched_.wait(lock, [&] { return stopping_ || !viewers_.empty(); });
        if (stopping_) return;
        after = latest_version_;
      }
      std::shared_ptr<const std::string> event;
      if (channel_.wait_newer(after, snapshot, poll_interval)) {
        event = std::make_shared<const std::string>(frame_event(facts_, snapshot));
      }
      std::lock_guard<std::mutex> waking(waking_);
      {
        std::lock_guard<std::mutex> guard(mutex_);
        if (stopping_) return;
        if (event) {
          hand_on(snapshot, event);
        } else if (!viewers_.empty() &&
                   std::chrono::steady_clock::now() - last_sent_ >= idle_interval) {
          queue_for_all(idle_comment_);
        }
      }
      wake_collected();
    }
  } catch (const std::bad_alloc&) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      stopping_ = true;
    }
    if (hooks_.on_failure) hooks_.on_failure();
  }
}

void FrameFeed::hand_on(const TickSnapshot& snapshot,
                        const std::shared_ptr<const std::string>& event) {
  if (watched_at_last_frame_ && snapshot.version > latest_version_ + 1) {
    frames_skipped_ += snapshot.version - latest_version_ - 1;
  }
  latest_version_ = snapshot.version;
  latest_event_ = event;
  ended_ = snapshot.ended;
  ++frames_;
  queue_for_all(event);
  if (ended_) close_all();
  watched_at_last_frame_ = !viewers_.empty();
}

void FrameFeed::queue_for_all(const std::shared_ptr<const std::string>& event) {
  last_sent_ = std::chrono::steady_clock::now();
  auto kept = viewers_.begin();
  for (auto& viewer : viewers_) {
    switch (viewer->push(event)) {
      case Viewer::Queued::dropped: ++viewers_dropped_; continue;
      case Viewer::Queued::kept_and_woken: to_wake_.push_back(viewer); break;
      case Viewer::Queued::kept: break;
    }
    *kept++ = viewer;
  }
  viewers_.erase(kept, viewers_.end());
}

void FrameFeed::close_all() {
  for (auto& viewer : viewers_) {
    if (viewer->close()) to_wake_.push_back(viewer);
  }
  viewers_.clear();
  watched_at_last_frame_ = false;
}

void FrameFeed::wake_collected() {
  // to_wake_ is only touched under waking_ (and mutex_ while it is filled).
  if (to_wake_.empty()) return;
  for (auto& viewer : to_wake_) viewer->wake();
  to_wake_.clear();
  if (hooks_.after_waking) hooks_.after_waking();
}

}  // namespace sb::web
