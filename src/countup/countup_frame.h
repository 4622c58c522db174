#pragma once
// What the board shows: the match frame (with the horn slot first, where the edition has one) or
// the time-of-day frame; and the horn slot's count, which the tick makes beside it.

#include <cstdint>

#include "boardlink/frame.h"
#include "countup/countup_edition.h"
#include "countup/countup_state.h"
#include "runtime/clock_reading.h"

namespace sb {

// The time of day while clock_mode is set, otherwise the match clock's minutes and seconds.
ClockReading countup_clock_reading(const CountupState& state);

// The match frame while clock_mode is 0, the 12 time-of-day slots otherwise: blank, the minute
// units and tens, the hour units and tens (blank below 10), seven blanks. A pure function of the
// record. In the horn edition the match frame turns the horn line after its horn slot.
Frame compose_countup_frame(const CountupState& state, const CountupEdition& edition, bool blink);

// The horn slot's stores on a tick of the match frame: the horn line (in the horn edition) takes
// the value the frame turns it to, and horn_ticks counts down while the horn sounds.
void count_horn_slot(CountupState& state, const CountupEdition& edition);

}  // namespace sb
