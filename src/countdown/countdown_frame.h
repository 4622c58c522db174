#pragma once
// What the countdown board shows: the match, the last minute (seconds and hundredths), or the
// time of day. Twelve slots, slot 1 (the signal) first.

#include <array>
#include <cstdint>

#include "boardlink/glyphs.h"
#include "boardlink/port_lines.h"
#include "countdown/countdown_state.h"

namespace sb {

inline constexpr uint8_t countdown_frame_slots = 12;
using CountdownFrame = std::array<FrameSlot, countdown_frame_slots>;

// The time-of-day layout while clock_mode is set; otherwise the match layout while minutes >= 1
// and the last-minute layout below that.
CountdownFrame compose_countdown_frame(const CountdownState& state, bool blink_phase);

// begin_frame, one send_slot per slot in order, end_frame.
void send_countdown_frame(BoardLink& link, const CountdownFrame& frame);

}  // namespace sb
