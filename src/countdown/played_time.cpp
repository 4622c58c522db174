/*
 * Works out the played time in whole seconds and splits it again: in period 1 with 12:34 left,
 * 1200 - 754 = 446 seconds, stored as 7:26.
 */
#include "countdown/played_time.h"

namespace sb {
namespace {

constexpr int seconds_per_minute = 60;

}  // namespace

int16_t period_length_minutes(int16_t period) {
  return period >= extra_period ? extra_period_minutes : full_period_minutes;
}

void update_played_time(CountdownState& state) {
  const int length = period_length_minutes(state.period) * seconds_per_minute;
  const int remaining = state.minutes * seconds_per_minute + state.seconds;
  // The floor at 0 keeps a negative difference from wrapping in the unsigned fields.
  const int played = remaining < length ? length - remaining : 0;
  state.played_minutes = static_cast<uint16_t>(played / seconds_per_minute);
  state.played_seconds = static_cast<uint16_t>(played % seconds_per_minute);
}

}  // namespace sb
