#pragma once
// The PC timer's tick period: 65536 counts of its 1193182 Hz input clock, about 54.925 ms, and
// the hundredths of a second the wall clock moves by from one tick to the next (5 or 6).

#include <cstdint>

namespace sb {

inline constexpr uint64_t timer_counts_per_tick = 65536;
inline constexpr uint64_t timer_input_hz = 1193182;
inline constexpr double tick_period_seconds =
    static_cast<double>(timer_counts_per_tick) / static_cast<double>(timer_input_hz);
inline constexpr double tick_period_us = tick_period_seconds * 1e6;

// Whole hundredths of a second from the first tick to tick `index`.
constexpr uint64_t hundredths_at_tick(uint64_t index) {
  return index * timer_counts_per_tick * 100 / timer_input_hz;
}

// Hundredths of a second between tick `index` and the one after it.
constexpr uint32_t hundredths_before_tick(uint64_t index) {
  return static_cast<uint32_t>(hundredths_at_tick(index + 1) - hundredths_at_tick(index));
}

}  // namespace sb
