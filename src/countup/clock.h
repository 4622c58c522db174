#pragma once
// The match clock step: elapsed wall-clock hundredths gathered in an accumulator, whole seconds
// taken from it, the limit stop and the horn count.

#include <cstdint>

#include "countup/countup_edition.h"
#include "countup/countup_state.h"

namespace sb {

// True while the clock runs and the accumulator is in the first half of the second.
bool blink_phase(const CountupState& state);

// One tick's clock step with now, the wall clock's hundredths just read; returns blink_phase.
bool advance_clock(CountupState& state, const CountupEdition& edition, uint16_t now);

}  // namespace sb
