/*
 * Checks the played time, which is derived from the period and the remaining time, first for
 * single states and then over whole periods. The single states call update_played_time directly,
 * whereas run_whole_period lets ClockRun drive the clock through its ticks until the period ends.
 * The figure is the period length less the whole seconds left, so it is already 0:01 as soon as
 * the clock leaves 20:00.
 */
#include <gtest/gtest.h>

#include <string>

#include "clock_fixture.h"
#include "countdown/countdown_clock.h"
#include "countdown/countdown_commands.h"

namespace sb::testing {
namespace {

struct PlayedCase {
  const char* name;
  int16_t period;
  ClockTime remaining;
  uint16_t played_minutes;
  uint16_t played_seconds;
};

TEST(PlayedTime, IsThePeriodLengthLessTheWholeSecondsLeft) {
  // Hundredths are ignored: 19:59.99 and 19:59.00 both give 0:01, and 0:59.98 gives 19:01. A clock
  // set above the period length gives 0:00 instead of a negative time, which the unsigned fields
  // could not hold.
  const PlayedCase cases[] = {
      {"program start, hundredths 100", 1, {20, 0, 100}, 0, 0},
      {"new period, hundredths 99", 2, {20, 0, 99}, 0, 0},
      {"just started", 1, {19, 59, 99}, 0, 1},
      {"a whole second", 1, {19, 59, 0}, 0, 1},
      {"half time", 2, {10, 0, 50}, 10, 0},
      {"into the last minute", 1, {0, 59, 98}, 19, 1},
      {"last-minute start value", 1, {0, 45, 100}, 19, 15},
      {"inside the zero window", 1, {0, 0, 9}, 20, 0},
      {"ended", 2, {0, 0, 0}, 20, 0},
      {"clock set above the period", 1, {30, 0, 0}, 0, 0},
      {"extra period start", 3, {5, 0, 99}, 0, 0},
      {"extra period", 3, {2, 30, 40}, 2, 30},
      {"extra period ended", 3, {0, 0, 0}, 5, 0},
      {"extra period, clock set above 5:00", 3, {20, 0, 0}, 0, 0},
  };
  for (const PlayedCase& c : cases) {
    CountdownState state;
    state.period = c.period;
    state.minutes = c.remaining.minutes;
    state.seconds = c.remaining.seconds;
    state.hundredths = c.remaining.hundredths;
    update_played_time(state);
    EXPECT_EQ(state.played_minutes, c.played_minutes) << c.name;
    EXPECT_EQ(state.played_seconds, c.played_seconds) << c.name;
  }
}

TEST(PlayedTime, InTheExtraPeriodIsTheTwentyMinuteFigureLessFifteen) {
  // No time here exceeds 5:00 in whole seconds, because above that the extra period figure stops
  // at 0 and the difference of 15 minutes no longer holds. For 3:07.50 the figures are 1013 s and
  // 113 s, which are 900 s apart.
  const ClockTime remaining[] = {{5, 0, 99}, {4, 59, 1}, {3, 7, 50}, {0, 30, 0}, {0, 0, 0}};
  for (const ClockTime& time : remaining) {
    CountdownState state;
    state.minutes = time.minutes;
    state.seconds = time.seconds;
    state.hundredths = time.hundredths;
    state.period = 1;
    update_played_time(state);
    const int twenty_minute_figure = state.played_minutes * 60 + state.played_seconds;
    state.period = extra_period;
    update_played_time(state);
    EXPECT_EQ(state.played_minutes * 60 + state.played_seconds, twenty_minute_figure - 15 * 60)
        << remaining_hundredths(time);
  }
}

// A whole period run by the tick: the figure starts at 0:00, ends at the period length, and in
// between is the time the clock has counted off (the period length less the time left) rounded
// up to a whole second: never a second or more off it.
void run_whole_period(int16_t period, int16_t start_hundredths_value) {
  const std::string where =
      "period " + std::to_string(period) + " from " + std::to_string(start_hundredths_value);
  ClockRun run;
  run.state.period = period;
  run.set_clock({period_length_minutes(period), 0, start_hundredths_value});
  // A tick without elapsed time, while the clock is still stopped, fills in the played time before
  // the first check.
  run.tick(0);
  EXPECT_EQ(run.state.played_minutes * 60 + run.state.played_seconds, 0) << where;
  run.state.running = 1;
  const int length = period_length_minutes(period) * 6000;
  for (int tick = 0; run.state.running != 0; ++tick) {
    run.tick(tick % 2 == 0 ? 5 : 6);
    // The tick that ends the period is judged by the two checks after the loop.
    if (run.state.running == 0) break;
    const int counted_off = length - remaining_hundredths(run.clock());
    const int figure = (run.state.played_minutes * 60 + run.state.played_seconds) * 100;
    // A start value of 99 or 100 hundredths lies above the period length, so at 20:00.95 the time
    // counted off is -95 and the figure must still be 0.
    if (counted_off < 0) {
      ASSERT_EQ(figure, 0) << where << " at tick " << tick;
    } else {
      // At 19:59.50 the clock has counted off 50 hundredths and the figure is 100, which lies
      // within 50 to 149. ASSERT leaves this function at the first bad tick, so one fault is not
      // reported thousands of times.
      ASSERT_GE(figure, counted_off) << where << " at tick " << tick;
      ASSERT_LT(figure, counted_off + 100) << where << " at tick " << tick;
    }
  }
  EXPECT_EQ(run.state.played_minutes, period_length_minutes(period)) << where;
  EXPECT_EQ(run.state.played_seconds, 0) << where;
}

TEST(PlayedTime, RunsFromZeroToThePeriodLength) {
  // Period 1 is run from the program start value, the later periods from the value that a change
  // of period stores.
  run_whole_period(1, start_hundredths);
  run_whole_period(2, reset_hundredths);
  run_whole_period(extra_period, reset_hundredths);
}

}  // namespace
}  // namespace sb::testing
