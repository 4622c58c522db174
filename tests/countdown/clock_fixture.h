#pragma once
// A countdown record driven by a wall clock that the test moves on by a number of hundredths
// per tick, the way the timer and the wall clock move on between two ticks.

#include <cstdint>

#include "countdown/countdown_clock.h"
#include "countdown/countdown_state.h"

namespace sb::testing {

struct ClockTime {
  int16_t minutes;
  int16_t seconds;
  int16_t hundredths;
};

inline int remaining_hundredths(const ClockTime& time) {
  return (time.minutes * 60 + time.seconds) * 100 + time.hundredths;
}

class ClockRun {
 public:
  ClockRun() { store_countdown_start_values(state); }

  void set_clock(const ClockTime& time) {
    state.minutes = time.minutes;
    state.seconds = time.seconds;
    state.hundredths = time.hundredths;
  }
  void set_attack(int16_t seconds, int16_t hundredths) {
    state.attack_seconds = seconds;
    state.attack_hundredths = hundredths;
  }
  ClockTime clock() const { return {state.minutes, state.seconds, state.hundredths}; }

  // Moves the wall clock on by gap hundredths (any length, carried into the seconds), runs the
  // clock steps and returns the blink phase.
  bool tick(int gap_hundredths) {
    wall_hundredths_total += gap_hundredths;
    WallTime now;
    now.hundredths = static_cast<uint16_t>(wall_hundredths_total % 100);
    now.second = static_cast<uint16_t>(wall_hundredths_total / 100 % 60);
    now.minute = static_cast<uint16_t>(wall_hundredths_total / 6000 % 60);
    now.hour = static_cast<uint16_t>(wall_hundredths_total / 360000 % 24);
    return advance_countdown_clock(state, now);
  }

  CountdownState state;
  long wall_hundredths_total = 0;
};

}  // namespace sb::testing
