#pragma once
// The countdown commands as changes of the match record alone: no lock, no beep, no dialog. The
// callers (the key loop and the push buttons) add those around them.

#include "console/key_dispatch.h"
#include "countdown/countdown_state.h"

namespace sb {

// Inverts running unless the clock reads 0:00.00, in which case the start is refused. A stop also
// stops the attack clock; a start restarts it only while it shows exactly the game clock's
// seconds and hundredths. Returns true when refused.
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

// The commands that only store: SoundHorn, ResumeAttack, ResetAttack, the points and the fouls.
// Any other command leaves the record alone.
void apply_store_command(CountdownState& state, Command command);

}  // namespace sb
