#pragma once
// The count-up commands as changes of the match record alone: no lock, no beep, no dialog. The
// program performs them from the key loop and the keypad with the lock and the beeps of
// perform_command.

#include "console/console_commands.h"
#include "console/key_dispatch.h"
#include "countup/countup_edition.h"
#include "countup/countup_state.h"

namespace sb {

// StartStop: toggles running unless the clock stands at the limit with 0 seconds. Returns whether
// it was taken.
bool toggle_running(CountupState& state);

// NextPeriod's test: at the limit (any seconds) or at 0:00.
bool next_period_accepted(const CountupState& state);
// NextPeriod's change: the other half, scores cleared on returning to half 1, clock and fouls
// cleared.
void change_period(CountupState& state);

// ToggleLimit: at 0:00 the limit switches between 20 and 30. Returns whether it was taken.
bool toggle_limit(CountupState& state);

// The tests and stores of StartStop, ToggleLimit, NextPeriod (its test; its change follows the
// beep), SoundHorn, ToggleHornEnable, the points and the fouls, and the answer the operator
// hears. Any other command leaves the record alone.
CommandAnswer apply_countup_command(CountupState& state, const CountupEdition& edition,
                                    Command command);

// The change a command makes after its beep: NextPeriod's.
void change_after_beep(CountupState& state, Command command);

}  // namespace sb
