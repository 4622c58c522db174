#pragma once
// The PC's timer: the tick count that the BIOS keeps from the timer interrupt, the time of day
// DOS derives from it, a millisecond wait on the timer chip's own counter, and the speaker on
// its channel 2. Everything here may run inside the tick: it calls neither DOS nor the BIOS.

#include <cstdint>

#include "runtime/platform.h"

namespace sb::dos {

// Timer interrupts since midnight, from the BIOS data area (0040:006C); 0x1800B0 a day.
uint32_t bios_tick_count();

// The time of day that DOS reports for a tick count (INT 21h function 2Ch converts the same way).
WallTime time_of_day(uint32_t tick_count);

// Busy-waits by the counter of timer channel 0, which runs at 1193182 Hz whatever the processor's
// speed and whether or not timer interrupts are served. Time spent in interrupts longer than half
// a timer period (27 ms) is not counted, as in any busy wait.
void wait_milliseconds(uint16_t milliseconds);

// A square wave from timer channel 2 on the speaker, and silence. Below 19 Hz there is no tone.
void speaker_on(uint16_t frequency_hz);
void speaker_off();

}  // namespace sb::dos
