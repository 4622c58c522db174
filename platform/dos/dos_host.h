#pragma once
// What each program's DOS entry hands to the host of its build (the release build, the trace
// build, the held-button build): how to bind the program's records to a platform.

#include "runtime/platform.h"
#include "runtime/program_frame.h"

namespace sb::dos {

using ProgramMaker = ProgramDefinition (*)(Platform& platform);

// Runs the program on this build's platform and returns its exit code.
int run_dos_program(ProgramMaker make);

}  // namespace sb::dos
