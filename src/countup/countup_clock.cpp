#include "countup/countup_clock.h"

namespace sb {
namespace {

constexpr int16_t hundredths_per_second = 100;
constexpr int16_t seconds_per_minute = 60;
constexpr int16_t blink_half_second = 50;

void gather_hundredths(CountupState& state, int16_t now) {
  int16_t gathered = static_cast<int16_t>(state.hundredths + now - state.prev_hundredths);
  // The wall clock passed into a new second since the previous tick.
  if (now < state.prev_hundredths)
    gathered = static_cast<int16_t>(gathered + hundredths_per_second);
  state.hundredths = gathered;
}

// At most one second is carried per tick.
void carry_second(CountupState& state) {
  if (state.hundredths >= hundredths_per_second) {
    state.seconds = static_cast<int16_t>(state.seconds + 1);
    state.hundredths = static_cast<int16_t>(state.hundredths - hundredths_per_second);
  }
  if (state.seconds == seconds_per_minute) {
    state.seconds = 0;
    state.minutes = static_cast<int16_t>(state.minutes + 1);
  }
}

// An equality test on every running tick, so minutes entered above the limit run on.
void stop_at_limit(CountupState& state, const CountupEdition& edition) {
  if (state.minutes == state.limit_minutes) {
    state.running = 0;
    state.horn_ticks = edition.limit_horn_ticks;
  }
}

}  // namespace

bool blink_phase(const CountupState& state) {
  return state.running != 0 && state.hundredths < blink_half_second;
}

bool advance_countup_clock(CountupState& state, const CountupEdition& edition,
                           const WallTime& now) {
  state.wall_time = now;
  const auto now_hundredths = static_cast<int16_t>(now.hundredths);
  if (state.running != 0) {
    gather_hundredths(state, now_hundredths);
    carry_second(state);
    stop_at_limit(state, edition);
  }
  state.prev_hundredths = now_hundredths;
  return blink_phase(state);
}

}  // namespace sb
