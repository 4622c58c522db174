// Ticks further apart than 10 hundredths: the zero tests must still fire once the remaining time
// reaches zero, and no clock may pass below zero or show a digit out of its range.

#include <gtest/gtest.h>

#include <string>

#include "boardlink/glyphs.h"
#include "clock_fixture.h"
#include "countdown/countdown_frame.h"
#include "countdown/countdown_panel.h"

namespace sb::testing {
namespace {

// Wall-clock gaps between two ticks, up to several seconds. Whole seconds are not seen by the
// clock step, so each gap moves the clocks by its hundredths modulo 100.
constexpr int gaps[] = {11, 15, 37, 50, 73, 99, 150, 250, 333, 499, 777, 1201};

constexpr ClockTime starts[] = {{0, 0, 5},  {0, 0, 12}, {0, 0, 50}, {0, 1, 0},
                                {0, 3, 47}, {1, 0, 0},  {1, 0, 7}};

// Ticks needed until the remaining time is within the zero window: the first k with
// remaining - k * step <= 9.
int ticks_to_zero_window(int remaining, int step) {
  int ticks = 1;
  while (remaining - ticks * step > 9) ++ticks;
  return ticks;
}

std::string describe(const ClockTime& start, int gap) {
  return std::to_string(start.minutes) + ":" + std::to_string(start.seconds) + "." +
         std::to_string(start.hundredths) + " with gaps of " + std::to_string(gap);
}

// Every digit the board and the panel show of the clocks lies in its range. A clock that has
// counted has hundredths below 100; a stopped attack clock may still hold its start value.
void expect_clocks_in_range(const CountdownState& state, bool blink_phase,
                            const std::string& where) {
  EXPECT_GE(state.minutes, 0) << where;
  EXPECT_GE(state.seconds, 0) << where;
  EXPECT_LE(state.seconds, 59) << where;
  EXPECT_GE(state.hundredths, 0) << where;
  EXPECT_LE(state.hundredths, 99) << where;
  EXPECT_GE(state.attack_seconds, 0) << where;
  EXPECT_GE(state.attack_hundredths, 0) << where;
  EXPECT_LE(state.attack_hundredths, start_hundredths) << where;
  const Frame frame = compose_countdown_frame(state, blink_phase);
  for (uint8_t index = 1; index <= 4; ++index) {
    EXPECT_LE(frame.slots[index].code, 9) << where << ", slot " << index + 1;
  }
  const PanelView view = countdown_panel_view(state);
  EXPECT_GE(view.clock_left, 0) << where;
  EXPECT_GE(view.clock_right, 0) << where;
  EXPECT_LE(view.played_seconds, 59) << where;
}

TEST(LongTickGaps, EndThePeriodAtZeroWhateverTheGap) {
  for (const int gap : gaps) {
    for (const ClockTime& start : starts) {
      const std::string where = describe(start, gap);
      ClockRun run;
      run.set_clock(start);
      run.state.running = 1;
      const int expected_ticks = ticks_to_zero_window(remaining_hundredths(start), gap % 100);
      int ticks = 0;
      while (run.state.running != 0 && ticks < expected_ticks + 1) {
        const bool blink_phase = run.tick(gap);
        ++ticks;
        expect_clocks_in_range(run.state, blink_phase, where);
      }
      EXPECT_EQ(ticks, expected_ticks) << where;
      EXPECT_EQ(run.state.running, 0) << where;
      EXPECT_EQ(remaining_hundredths(run.clock()), 0) << where;
      EXPECT_EQ(run.state.signal_code, signal_horn) << where;
      EXPECT_EQ(run.state.end_signal_ticks, 19) << where;
      EXPECT_EQ(run.state.played_minutes, 20) << where;
      EXPECT_EQ(run.state.played_seconds, 0) << where;
    }
  }
}

TEST(LongTickGaps, ExpireTheAttackClockAtZeroWhateverTheGap) {
  for (const int gap : gaps) {
    for (const ClockTime& start : starts) {
      if (start.minutes != 0) continue;
      const std::string where = "attack " + describe(start, gap);
      ClockRun run;
      run.set_clock({10, 0, 0});
      run.set_attack(start.seconds, start.hundredths);
      run.state.running = 1;
      run.state.attack_running = 1;
      const int expected_ticks = ticks_to_zero_window(remaining_hundredths(start), gap % 100);
      int ticks = 0;
      while (run.state.attack_running != 0 && ticks < expected_ticks + 1) {
        const bool blink_phase = run.tick(gap);
        ++ticks;
        expect_clocks_in_range(run.state, blink_phase, where);
      }
      EXPECT_EQ(ticks, expected_ticks) << where;
      EXPECT_EQ(run.state.running, 0) << where;
      EXPECT_EQ(run.state.attack_seconds, 0) << where;
      EXPECT_EQ(run.state.attack_hundredths, 0) << where;
      EXPECT_EQ(run.state.signal_code, signal_attack) << where;
      EXPECT_EQ(run.state.attack_signal_ticks, 19) << where;
      EXPECT_GT(remaining_hundredths(run.clock()), 0) << where << ": the game time is kept";
    }
  }
}

TEST(LongTickGaps, KeepAStoppedClockAtZero) {
  for (const int gap : gaps) {
    ClockRun run;
    run.set_clock({0, 0, 0});
    run.set_attack(0, 0);
    for (int tick = 0; tick < 5; ++tick) {
      const bool blink_phase = run.tick(gap);
      expect_clocks_in_range(run.state, blink_phase, "stopped at zero, gap " + std::to_string(gap));
    }
    EXPECT_EQ(remaining_hundredths(run.clock()), 0);
    EXPECT_EQ(run.state.signal_code, signal_none);
  }
}

}  // namespace
}  // namespace sb::testing
