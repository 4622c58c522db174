#include "support/event_route.h"

namespace sb {

void EventRoute::set_receiver(Receiver receiver) {
  const std::lock_guard<std::mutex> guard(mutex_);
  receiver_ = std::move(receiver);
}

void EventRoute::drop_receiver() {
  const std::lock_guard<std::mutex> guard(mutex_);
  receiver_ = nullptr;
}

void EventRoute::post(const MatchEvent& event) {
  const std::lock_guard<std::mutex> guard(mutex_);
  if (receiver_) receiver_(event);
}

}  // namespace sb
