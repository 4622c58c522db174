#pragma once
// What the countdown board shows: the match, the last minute (seconds and hundredths), or the
// time of day. Twelve slots, slot 1 (the signal) first.

#include <cstdint>

#include "boardlink/frame.h"
#include "countdown/countdown_state.h"

namespace sb {

inline constexpr uint8_t countdown_frame_slots = 12;

// The time-of-day layout while clock_mode is set; otherwise the match layout while minutes >= 1
// and the last-minute layout below that. A pure function of the record.
Frame compose_countdown_frame(const CountdownState& state, bool blink_phase);

}  // namespace sb
