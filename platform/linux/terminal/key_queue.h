#pragma once
// Key bytes from the terminal thread to the main context, which blocks in read_key until one is
// there.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>

namespace sb {

class KeyQueue {
 public:
  void push(std::span<const uint8_t> bytes);
  // Waits until a byte is there.
  uint8_t pop();

 private:
  std::mutex mutex_;
  std::condition_variable available_;
  std::deque<uint8_t> bytes_;
};

}  // namespace sb
