#pragma once
// countdown-console: its static records, its tick and the program definition that binds them to
// a platform.

#include "boardlink/port_lines.h"
#include "countdown/countdown_state.h"
#include "runtime/platform.h"
#include "runtime/program_frame.h"

namespace sb {

struct CountdownProgram {
  CountdownState state;
  BoardLink link;
  Platform* platform = nullptr;
};

// Binds the records to a platform; they must outlive the run.
ProgramDefinition countdown_program(CountdownProgram& program, Platform& platform);

// The TickHandler's step list: the wall clock and the clock steps, the time line, the frame, the
// panel, then the push buttons.
void countdown_tick(CountdownProgram& program);

}  // namespace sb
