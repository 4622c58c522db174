#pragma once
// What each program's DOS entry hands to the host of its build (the release build, the trace
// build, the held-button build): how to bind the program's records to a platform.

#include "runtime/platform.h"
#include "runtime/program.h"

namespace sb::dos {

using ProgramBinder = Program& (*)(Platform& platform);

// Binds the program to this build's platform, runs it and returns its exit code.
int run_dos_program(ProgramBinder bind);

}  // namespace sb::dos
