#pragma once
// The count-up TickHandler's step list, laid out by the edition.

#include "countup/countup_program.h"

namespace sb {

// The wall clock and the clock step, the time line, the frame between its latch steps with the
// keypad step before or after it, the panel. The platform holds the tick lock around it.
void countup_tick(CountupProgram& program);

}  // namespace sb
