#pragma once
// The time played in the current period, as the console shows it under the clock box.

#include <cstdint>

#include "countdown/countdown_state.h"

namespace sb {

// Minutes of a period: 20, or 5 in the extra period.
int16_t period_length_minutes(int16_t period);

// played = period length - the remaining whole minutes and seconds; the remaining hundredths are
// left out. So the start values 100 and 99 read 0:00, the figure and the clock box always add up
// to the period length, and at 0:00.09 or less, where the period ends, it reads the full length.
// A clock set above the period length reads 0:00.
void update_played_time(CountdownState& state);

}  // namespace sb
