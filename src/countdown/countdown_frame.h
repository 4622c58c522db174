#pragma once
// What the countdown board shows: the match, the last minute (seconds and hundredths), or the
// time of day. Twelve slots, slot 1 (the signal) first.

#include <cstdint>

#include "boardlink/frame.h"
#include "countdown/countdown_state.h"
#include "runtime/clock_reading.h"

namespace sb {

inline constexpr uint8_t countdown_frame_slots = 12;

// The layout the record calls for: the time of day while clock_mode is set; otherwise minutes and
// seconds while minutes >= 1, and seconds and hundredths (the last minute) below that.
ClockReading countdown_clock_reading(const CountdownState& state);

// The frame of the layout countdown_clock_reading names. A pure function of the record.
Frame compose_countdown_frame(const CountdownState& state, bool blink_phase);

}  // namespace sb
