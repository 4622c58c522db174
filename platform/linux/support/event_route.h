#pragma once
// The way for an event that the match record does not show (an undo) from the feature that makes
// it to the feature that tells it (the match's events, which the match log and the feed read).
// Posts come from the main context; the receiver goes at the end, from any thread, and no post
// reaches it after that.

#include <functional>
#include <mutex>

#include "support/match_event.h"

namespace sb {

class EventRoute {
 public:
  using Receiver = std::function<void(const MatchEvent& event)>;

  // One receiver at a time; a post before it is set, or after it is gone, is dropped.
  void set_receiver(Receiver receiver);
  void drop_receiver();
  void post(const MatchEvent& event);

 private:
  std::mutex mutex_;
  Receiver receiver_;
};

}  // namespace sb
