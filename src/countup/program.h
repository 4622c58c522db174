#pragma once
// A count-up edition bound to a platform as a program for the program frame.

#include "countup/countup.h"
#include "runtime/program_frame.h"

namespace sb {

// The start values: 0:00 of half 1, the edition's limit, the accumulator at 100, the horn enabled
// where the edition has the switch; every other field 0.
void store_countup_start_values(CountupState& state, const CountupEdition& edition);

// Binds the records to the edition and the platform; the records must outlive the run.
ProgramDefinition countup_program(Countup& countup, const CountupEdition& edition,
                                  Platform& platform);

}  // namespace sb
