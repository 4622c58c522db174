#pragma once
// The countdown commands as changes of the match record alone: no lock, no beep, no dialog. The
// program performs them from the key loop and the push buttons with the lock and the beeps of
// perform_command.

#include "console/console_commands.h"
#include "console/key_dispatch.h"
#include "countdown/countdown_state.h"

namespace sb {

// Inverts running unless the clock reads 0:00.00, in which case the start is refused. A stop also
// stops the attack clock; a start restarts it only while it shows exactly the game clock's
// seconds and hundredths. Returns whether it was taken.
bool start_stop(CountdownState& state);

// 1 -> 2 -> 3 (the extra period, 5:00, fouls kept) -> 1; the clock is set to its full time with
// 99 hundredths and keeps running or standing.
void next_period(CountdownState& state);

// Only while the game clock runs: the attack clock runs, takes the game clock's time in the last
// minute when that is shorter, and starts again from 30 seconds when it reads 0 seconds.
void resume_attack(CountdownState& state);

// 30 seconds, or the game clock's seconds in its last 30 seconds, with the game clock's hundredths;
// the attack clock runs if the game clock does.
void reset_attack(CountdownState& state);

// The tests and stores of StartStop, NextPeriod (none: it is always taken, and changes the record
// after its beep), SoundHorn, ResumeAttack, ResetAttack, the points and the fouls, and the answer
// the operator hears. Any other command leaves the record alone.
CommandAnswer apply_countdown_command(CountdownState& state, Command command);

// The change a command makes after its beep: NextPeriod's.
void change_after_beep(CountdownState& state, Command command);

}  // namespace sb
