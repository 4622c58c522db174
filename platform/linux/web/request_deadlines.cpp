#include "web/request_deadlines.h"

namespace sb::web {

RequestDeadlines::RequestDeadlines(std::size_t capacity, Clock::duration limit)
    : limit_(limit), slots_(capacity) {
  for (Slot& slot : slots_) {
    slot.later = free_;
    free_ = &slot;
  }
}

RequestDeadlines::Slot* RequestDeadlines::opened(int fd, Clock::time_point now) {
  Slot* slot = free_;
  if (slot == nullptr) return nullptr;
  free_ = slot->later;
  slot->fd = fd;
  // Every deadline is the same time after its opening, so appending keeps the list in order.
  slot->deadline = now + limit_;
  slot->pending = true;
  slot->earlier = last_;
  slot->later = nullptr;
  (last_ != nullptr ? last_->later : first_) = slot;
  last_ = slot;
  ++pending_count_;
  return slot;
}

void RequestDeadlines::completed(Slot* slot) {
  if (slot->pending) unlink(slot);
}

void RequestDeadlines::closed(Slot* slot) {
  if (slot->pending) unlink(slot);
  slot->fd = -1;
  slot->later = free_;
  free_ = slot;
}

std::optional<RequestDeadlines::Clock::duration> RequestDeadlines::until_next(
    Clock::time_point now) const {
  if (first_ == nullptr) return std::nullopt;
  return first_->deadline > now ? first_->deadline - now : Clock::duration::zero();
}

void RequestDeadlines::unlink(Slot* slot) {
  (slot->earlier != nullptr ? slot->earlier->later : first_) = slot->later;
  (slot->later != nullptr ? slot->later->earlier : last_) = slot->earlier;
  slot->earlier = nullptr;
  slot->later = nullptr;
  slot->pending = false;
  --pending_count_;
}

}  // namespace sb::web
