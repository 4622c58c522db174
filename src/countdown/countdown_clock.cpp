/*
 * Advances the countdown by the wall time passed since the previous tick. advance_countdown_clock
 * stores the elapsed hundredths, which both countdowns subtract, borrowing from the larger units
 * and stopping at zero. An expiry clears the running flag and may load a signal counter, which
 * choose_signal_code then turns into this tick's code. The signal is therefore chosen last, after
 * both expiry tests.
 */
#include "countdown/countdown_clock.h"

#include "boardlink/glyphs.h"

namespace sb {
namespace {

constexpr int16_t hundredths_per_second = 100;
constexpr int16_t last_second_of_minute = 59;
// Both zero tests fire at this many hundredths or less, not only at 0.
constexpr int16_t zero_window_hundredths = 9;
constexpr int16_t blink_threshold_hundredths = 50;
constexpr int seconds_per_minute = 60;

int16_t minus(int16_t value, int16_t amount) { return static_cast<int16_t>(value - amount); }

}  // namespace

// Only hundredths are compared, so ticks must come less than a second apart: from 95 to 3 gives
// -92 and then 8, and a step of 1.08 seconds would give 8 too.
int16_t elapsed_since(uint16_t now_hundredths, int16_t prev_hundredths) {
  int elapsed = now_hundredths - prev_hundredths;
  if (elapsed < 0) elapsed += hundredths_per_second;
  return static_cast<int16_t>(elapsed);
}

void count_down_game_clock(CountdownState& state) {
  state.hundredths = minus(state.hundredths, state.elapsed_hundredths);
  // One borrow is enough, as a step is at most 99 hundredths: 5.03 seconds less 8 gives -5, which
  // becomes 95 with 4 seconds left.
  if (state.hundredths < 0) {
    state.hundredths = static_cast<int16_t>(state.hundredths + hundredths_per_second);
    state.seconds = minus(state.seconds, 1);
  }
  if (state.seconds < 0) {
    state.seconds = last_second_of_minute;
    state.minutes = minus(state.minutes, 1);
  }
  if (state.minutes < 0) {
    // The step was longer than the time left: stop at zero, where the end test fires.
    state.minutes = 0;
    state.seconds = 0;
    state.hundredths = 0;
  }
}

void count_down_attack_clock(CountdownState& state) {
  state.attack_hundredths = minus(state.attack_hundredths, state.elapsed_hundredths);
  if (state.attack_hundredths < 0) {
    state.attack_hundredths = static_cast<int16_t>(state.attack_hundredths + hundredths_per_second);
    state.attack_seconds = minus(state.attack_seconds, 1);
  }
  if (state.attack_seconds < 0) {
    // The step was longer than the time left: stop at zero, where the expiry test fires.
    state.attack_seconds = 0;
    state.attack_hundredths = 0;
  }
  // With 0.12 seconds left, a step of 5 leaves 7 hundredths, which is inside the window, so the
  // clock expires in this tick.
  if (state.attack_seconds <= 0 && state.attack_hundredths <= zero_window_hundredths) {
    // Must come before running is cleared below, because the signal is loaded only if the game
    // clock was still running.
    if (state.running != 0) state.attack_signal_ticks = signal_length_ticks;
    state.running = 0;
    state.attack_running = 0;
    state.attack_hundredths = 0;
  }
}

// Runs on each tick, also with the clock stopped; the test of running keeps a clock resting at
// zero from loading the signal again.
void test_end_of_period(CountdownState& state) {
  if (state.minutes <= 0 && state.seconds <= 0 && state.hundredths <= zero_window_hundredths) {
    if (state.running != 0) state.end_signal_ticks = signal_length_ticks;
    state.running = 0;
    state.hundredths = 0;
  }
}

void update_played_time(CountdownState& state) {
  const int length = period_length_minutes(state.period) * seconds_per_minute;
  const int remaining = state.minutes * seconds_per_minute + state.seconds;
  // More time left than the period's length counts as 0 played. With a length of 20 minutes and
  // 12:30 left, 1200 - 750 = 450 seconds, or 7:30.
  const int played = remaining < length ? length - remaining : 0;
  state.played_minutes = static_cast<uint16_t>(played / seconds_per_minute);
  state.played_seconds = static_cast<uint16_t>(played % seconds_per_minute);
}

void choose_signal_code(CountdownState& state) {
  if (state.end_signal_ticks > 0) {
    state.signal_code = signal_horn;
    state.end_signal_ticks = minus(state.end_signal_ticks, 1);
  }
  // Coming second, the attack code replaces the horn code while both counters run, and both still
  // count down.
  if (state.attack_signal_ticks > 0) {
    state.signal_code = signal_attack;
    state.attack_signal_ticks = minus(state.attack_signal_ticks, 1);
  }
  // Tested after the decrements, so the tick that uses up the last count already gives no signal:
  // a counter of 3 running alone sounds on two ticks.
  if (state.end_signal_ticks == 0 && state.attack_signal_ticks == 0) {
    state.signal_code = signal_none;
  }
}

bool advance_countdown_clock(CountdownState& state, const WallTime& now) {
  state.wall_time = now;
  state.elapsed_hundredths = elapsed_since(now.hundredths, state.prev_hundredths);
  if (state.running != 0) count_down_game_clock(state);
  update_played_time(state);
  if (state.attack_running != 0) count_down_attack_clock(state);
  // Stored while stopped too, so that the first step after a start is measured from the tick
  // before it.
  state.prev_hundredths = static_cast<int16_t>(now.hundredths);
  test_end_of_period(state);
  // Taken after both expiry tests, so a clock that stopped in this tick gives false; a running one
  // gives true in the lower half of each second.
  const bool blink_phase = state.running != 0 && state.hundredths < blink_threshold_hundredths;
  choose_signal_code(state);
  return blink_phase;
}

}  // namespace sb
