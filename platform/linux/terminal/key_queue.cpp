#include "terminal/key_queue.h"

namespace sb {

void KeyQueue::push(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  available_.notify_one();
}

uint8_t KeyQueue::pop() {
  std::unique_lock<std::mutex> guard(mutex_);
  available_.wait(guard, [this] { return !bytes_.empty(); });
  const uint8_t byte = bytes_.front();
  bytes_.pop_front();
  return byte;
}

}  // namespace sb
