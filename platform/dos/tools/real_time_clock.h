#pragma once
// The CMOS real-time clock, which keeps time whatever happens to the timer interrupts: for the
// runner's measurement of how much time a program run took against what the BIOS counted.

#include <cstdint>

namespace sb::dos {

// Seconds since midnight by the real-time clock.
uint32_t rtc_seconds_of_day();

// Waits until the real-time clock's second changes and returns the new second of day; the BIOS
// tick count at that moment goes to tick_count.
uint32_t wait_for_next_rtc_second(uint32_t& tick_count);

}  // namespace sb::dos
