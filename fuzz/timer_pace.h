#pragma once
// The PC timer's pace: a tick every 65536 / 1193182 s, so the wall clock's hundredths move by 5 or
// 6 from one tick to the next.

#include <cstdint>

namespace sb::fuzz {

inline constexpr uint64_t timer_counts_per_tick = 65536;
inline constexpr uint64_t timer_input_hz = 1193182;

// Hundredths of a second between tick `index` and the one after it.
constexpr uint32_t hundredths_before_tick(uint64_t index) {
  const auto at = [](uint64_t tick) { return tick * timer_counts_per_tick * 100 / timer_input_hz; };
  return static_cast<uint32_t>(at(index + 1) - at(index));
}

}  // namespace sb::fuzz
