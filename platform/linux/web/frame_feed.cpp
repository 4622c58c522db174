#include "web/frame_feed.h"

#include <algorithm>

namespace sb::web {
namespace {

// How long the feed thread waits for a snapshot before it looks at its stop flag again.
constexpr std::chrono::milliseconds poll_interval{100};

}  // namespace

Viewer::Next Viewer::next(std::string& event, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> guard(mutex_);
  changed_.wait_for(guard, timeout, [&] { return !queue_.empty() || closed_; });
  if (!queue_.empty()) {
    event = *queue_.front();
    queue_.pop_front();
    return Next::event;
  }
  return closed_ ? Next::closed : Next::idle;
}

bool Viewer::dropped() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return dropped_;
}

bool Viewer::push(const std::shared_ptr<const std::string>& event) {
  bool kept = true;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (closed_) return true;
    if (queue_.size() >= capacity_) {
      // Behind by a whole queue: what it would show is stale, so it is let go and its browser
      // reconnects to the current frame.
      queue_.clear();
      closed_ = true;
      dropped_ = true;
      kept = false;
    } else {
      queue_.push_back(event);
    }
  }
  changed_.notify_all();
  return kept;
}

void Viewer::close() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

FrameFeed::FrameFeed(SnapshotChannel& channel, ProgramFacts facts, FeedLimits limits)
    : channel_(channel), facts_(std::move(facts)), limits_(limits) {}

FrameFeed::~FrameFeed() { stop(); }

void FrameFeed::start() {
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { run(); });
}

void FrameFeed::stop() {
  stopping_ = true;
  if (thread_.joinable()) {
    thread_.join();
    // The host publishes the program's last snapshot just before it stops the feed: hand it on,
    // so that every viewer sees how the board was left.
    const TickSnapshot latest = channel_.latest();
    if (latest.version > seen_) broadcast(latest);
  }
  std::lock_guard<std::mutex> guard(mutex_);
  for (const auto& viewer : viewers_) viewer->close();
  viewers_.clear();
}

std::shared_ptr<Viewer> FrameFeed::subscribe() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (stopping_ || viewers_.size() >= limits_.max_viewers) {
    ++viewers_refused_;
    return nullptr;
  }
  auto viewer = std::make_shared<Viewer>(limits_.queue_capacity);
  if (latest_event_) viewer->push(latest_event_);
  if (ended_) {
    viewer->close();
  } else {
    viewers_.push_back(viewer);
  }
  return viewer;
}

void FrameFeed::unsubscribe(const std::shared_ptr<Viewer>& viewer) {
  std::lock_guard<std::mutex> guard(mutex_);
  viewers_.erase(std::remove(viewers_.begin(), viewers_.end(), viewer), viewers_.end());
  viewer->close();
}

std::size_t FrameFeed::viewer_count() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return viewers_.size();
}

FeedFigures FrameFeed::figures() const {
  return {viewer_count(), frames_.load(), frames_skipped_.load(), viewers_dropped_.load(),
          viewers_refused_.load()};
}

void FrameFeed::run() {
  TickSnapshot snapshot;
  while (!stopping_) {
    if (!channel_.wait_newer(seen_, snapshot, poll_interval)) continue;
    broadcast(snapshot);
  }
}

void FrameFeed::broadcast(const TickSnapshot& snapshot) {
  if (seen_ != 0 && snapshot.version > seen_ + 1) frames_skipped_ += snapshot.version - seen_ - 1;
  seen_ = snapshot.version;
  auto event = std::make_shared<const std::string>(frame_event(facts_, snapshot));
  ++frames_;
  std::lock_guard<std::mutex> guard(mutex_);
  latest_event_ = event;
  ended_ = snapshot.ended;
  auto kept = viewers_.begin();
  for (auto& viewer : viewers_) {
    if (!viewer->push(event)) {
      ++viewers_dropped_;
      continue;
    }
    if (ended_) {
      viewer->close();
      continue;
    }
    *kept++ = viewer;
  }
  viewers_.erase(kept, viewers_.end());
}

}  // namespace sb::web
