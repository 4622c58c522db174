#pragma once
// Turns arbitrary bytes into the events an operator, the board and the PC's clock can produce:
// keys (any byte, the operator's keys by name, extended keys), runs of ticks at the timer's pace,
// single ticks after any step, long gaps, the wall clock jumping forward and back, and the
// status, keypad and push-button inputs. The fuzz targets feed their input through it.

#include <cstddef>
#include <cstdint>

#include "checked_run.h"

namespace sb::fuzz {

class EventDecoder {
 public:
  EventDecoder(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // Applies the next event to the run; false once the bytes or the tick budget are used up.
  bool apply_next(CheckedRun& run);

 private:
  uint8_t next_byte();
  void ticks_at_timer_pace(CheckedRun& run, uint32_t count);

  const uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
  uint64_t timer_ticks_ = 0;  // ticks at the timer's pace so far, for the 5 and 6 hundredths steps
  uint64_t ticks_fired_ = 0;
};

// Ticks one input may fire, so that every input runs in milliseconds.
inline constexpr uint64_t tick_budget_per_input = 1500;

}  // namespace sb::fuzz
