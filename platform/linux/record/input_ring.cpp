#include "record/input_ring.h"

namespace sb {
namespace {

std::size_t power_of_two_at_least(std::size_t count) {
  std::size_t size = 1;
  while (size < count) size *= 2;
  return size;
}

}  // namespace

InputRing::InputRing(std::size_t capacity)
    : slots_(std::make_unique<RecordedInput[]>(power_of_two_at_least(capacity))),
      mask_(power_of_two_at_least(capacity) - 1) {}

bool InputRing::push(const RecordedInput& input) {
  const uint64_t head = head_.load(std::memory_order_relaxed);
  if (head - tail_.load(std::memory_order_acquire) > mask_) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  slots_[head & mask_] = input;
  head_.store(head + 1, std::memory_order_release);
  return true;
}

std::size_t InputRing::pop(RecordedInput* out, std::size_t max) {
  const uint64_t tail = tail_.load(std::memory_order_relaxed);
  const uint64_t head = head_.load(std::memory_order_acquire);
  std::size_t count = 0;
  while (count < max && tail + count < head) {
    out[count] = slots_[(tail + count) & mask_];
    ++count;
  }
  tail_.store(tail + count, std::memory_order_release);
  return count;
}

}  // namespace sb
