#pragma once
// The match clock step: elapsed wall-clock hundredths gathered in an accumulator, whole seconds
// taken from it, the limit stop and the horn count.

#include "countup/countup_edition.h"
#include "countup/countup_state.h"
#include "runtime/platform.h"

namespace sb {

// True while the clock runs and the accumulator is in the first half of the second.
bool blink_phase(const CountupState& state);

// One tick's clock step from the wall clock just read, which it keeps in wall_time; returns
// blink_phase.
bool advance_countup_clock(CountupState& state, const CountupEdition& edition, const WallTime& now);

}  // namespace sb
