#pragma once
// The clock work of the countdown tick: the elapsed hundredths, both clocks, their zero tests,
// the played time, the blink phase and the signal code.

#include <cstdint>

#include "countdown/countdown_state.h"
#include "runtime/platform.h"

namespace sb {

// The hundredths of the wall clock since the previous tick, 0..99: whole seconds are not seen.
int16_t elapsed_since(uint16_t now_hundredths, int16_t prev_hundredths);

// Takes the elapsed hundredths off the game clock, borrowing at most once from the seconds and
// once from the minutes. A step longer than the time left stops the clock at 0:00.00, so the end
// of the period is caught whatever the gap between two ticks.
void count_down_game_clock(CountdownState& state);

// Takes the elapsed hundredths off the attack clock, never below 0.00, then tests its expiry: at
// 0.09 or less both clocks stop and, if the game clock was running, the expiry signal starts.
void count_down_attack_clock(CountdownState& state);

// At 0:00.09 or less the game clock stops at 0:00.00; the horn signal starts if it was running.
void test_end_of_period(CountdownState& state);

// The time played in the current period, for the console: played = period length - the
// remaining whole minutes and seconds; the remaining hundredths are left out. So the start values
// 100 and 99 read 0:00, the figure and the clock box always add up to the period length, and at
// 0:00.09 or less, where the period ends, it reads the full length. A clock set above the period
// length reads 0:00.
void update_played_time(CountdownState& state);

// 101 while the horn signal lasts, 103 over it while the attack signal lasts, otherwise 100.
void choose_signal_code(CountdownState& state);

// The clock steps of one tick, from the wall clock just read, in their order. Returns the blink
// phase: the game clock runs and its hundredths are below 50.
bool advance_countdown_clock(CountdownState& state, const WallTime& now);

}  // namespace sb
