#pragma once
// The countdown TickHandler's step list.

#include "countdown/countdown_program.h"

namespace sb {

// The wall clock and the clock steps, the time line, the frame, the panel, then the push
// buttons. The platform holds the tick lock around it.
void countdown_tick(CountdownProgram& program);

}  // namespace sb
