#pragma once
// The inputs of a recorded run on their way from the program to the file: a ring of fixed size,
// allocated once at the start, that the tick and the main context fill and the recording's writer
// thread empties. Filling never waits, allocates or writes a file: it is a few stores. The two
// filling contexts take turns under the tick lock (the tick holds it for its whole run, the main
// context takes it for each input it adds), so the ring has one producer at a time and one
// consumer. A full ring drops the input and counts it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "script_recording.h"

namespace sb {

class InputRing {
 public:
  // Room for capacity inputs (rounded up to a power of two).
  explicit InputRing(std::size_t capacity);

  // Producer side, under the tick lock. False, and counted, when the ring is full.
  bool push(const RecordedInput& input);
  // Consumer side: moves up to max of the oldest inputs into out, returns how many.
  std::size_t pop(RecordedInput* out, std::size_t max);

  // Inputs dropped so far because the ring was full.
  uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }
  std::size_t capacity() const { return mask_ + 1; }

 private:
  std::unique_ptr<RecordedInput[]> slots_;
  std::size_t mask_;
  std::atomic<uint64_t> head_{0};  // written by the producer
  std::atomic<uint64_t> tail_{0};  // written by the consumer
  std::atomic<uint64_t> dropped_{0};
};

}  // namespace sb
