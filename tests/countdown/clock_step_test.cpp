/*
 * Drives the countdown step by hand and checks what each tick leaves in the record. Most tests put
 * starting values into a fresh ClockRun, call tick() with a gap in hundredths and read the state
 * back; the signal test calls choose_signal_code directly on a bare record. The state carries over
 * from tick to tick, including the wall clock's last hundredths and the signal counters, so each
 * table case builds its own record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boardlink/glyphs.h"
#include "clock_fixture.h"
#include "countdown/countdown_clock.h"

namespace sb::testing {
namespace {

// The difference is taken modulo one second: 2 after 97 gives -95, and a hundred added makes 5.
// Whole seconds do not show, so equal hundredths count as 0 and 49 after 50 counts as 99.
TEST(ElapsedHundredths, ComparesOnlyTheHundredthsOfTheWallClock) {
  struct ComparesOnlyTheHundredthsOfTheWallClockCase {
    uint16_t now;
    int16_t prev;
    int16_t elapsed;
  };
  const ComparesOnlyTheHundredthsOfTheWallClockCase cases[] = {
      {2, 97, 5}, {40, 40, 0}, {0, 99, 1}, {99, 0, 99}, {55, 50, 5}, {49, 50, 99},
  };
  for (const ComparesOnlyTheHundredthsOfTheWallClockCase& c : cases) {
    EXPECT_EQ(elapsed_since(c.now, c.prev), c.elapsed) << c.now << " after " << c.prev;
  }
}

struct StepCase {
  const char* name;
  ClockTime before;
  int step;
  ClockTime after;
};

TEST(GameClock, CountsDownByTheElapsedHundredthsWithOneBorrowEach) {
  const StepCase cases[] = {
      {"start value 100 keeps the full minute", {20, 0, 100}, 5, {20, 0, 95}},
      {"borrow from seconds and minutes", {10, 0, 3}, 5, {9, 59, 98}},
      {"borrow from seconds only", {3, 17, 2}, 6, {3, 16, 96}},
      {"into the last minute", {1, 0, 0}, 2, {0, 59, 98}},
      {"no time between two ticks", {7, 7, 7}, 0, {7, 7, 7}},
      {"a long step within a second", {0, 30, 40}, 99, {0, 29, 41}},
  };
  for (const StepCase& c : cases) {
    ClockRun run;
    run.set_clock(c.before);
    run.state.running = 1;
    run.tick(c.step);
    const ClockTime after = run.clock();
    // The total alone cannot tell 20:00 with 100 hundredths from 20:01 with 0, as both make
    // 120100. Comparing the seconds and hundredths as well pins down the split, and with it the
    // minutes.
    EXPECT_EQ(remaining_hundredths(after), remaining_hundredths(c.after)) << c.name;
    EXPECT_EQ(after.seconds, c.after.seconds) << c.name;
    EXPECT_EQ(after.hundredths, c.after.hundredths) << c.name;
  }
}

TEST(GameClock, StandsStillWhileStopped) {
  ClockRun run;
  run.set_clock({12, 34, 56});
  for (int i = 0; i < 5; ++i) run.tick(6);
  EXPECT_EQ(remaining_hundredths(run.clock()), remaining_hundredths({12, 34, 56}));
}

TEST(GameClock, TheFirstRunningTickCountsOnlyTheTimeSinceTheTickBefore) {
  // Stopped ticks still take the wall clock's hundredths; a start then counts from the last of
  // them, not from the tick before the stop.
  ClockRun run;
  run.set_clock({12, 34, 56});
  run.state.running = 1;
  run.tick(5);
  run.state.running = 0;
  for (int i = 0; i < 3; ++i) run.tick(7);
  run.state.running = 1;
  // The stopped ticks moved the wall clock from 5 to 26, so this tick at 32 counts 6. Measured
  // from the last running tick it would count 27.
  run.tick(6);
  EXPECT_EQ(remaining_hundredths(run.clock()), remaining_hundredths({12, 34, 56}) - 5 - 6);
}

TEST(GameClock, ShowsTheFullTimeForAboutOneSecondAfterTheStart) {
  // Ticks 5 and 6 hundredths apart, as 18.2 ticks a second give them.
  ClockRun run;
  run.state.running = 1;
  int elapsed = 0;
  // The start value is 20:00 with 100 hundredths, so nothing is borrowed until more than 100 have
  // passed. Eighteen ticks make 99 and leave 1; the nineteenth adds 5, borrows, and ends the loop
  // at 104.
  for (int tick = 0; run.state.seconds == 0; ++tick) {
    ASSERT_EQ(run.state.minutes, 20) << "after " << elapsed << " hundredths";
    const int step = tick % 2 == 0 ? 5 : 6;
    elapsed += step;
    run.tick(step);
  }
  EXPECT_EQ(run.state.minutes, 19);
  EXPECT_EQ(run.state.seconds, 59);
  EXPECT_GT(elapsed, 100);
  EXPECT_LE(elapsed, 106);
}

struct ZeroCase {
  const char* name;
  ClockTime before;
  uint8_t running;
  int step;
  ClockTime after;
  uint8_t running_after;
  GlyphCode signal;
  // The tick that starts a signal already takes one off its counter, so 20 reads as 19 afterwards.
  int16_t end_signal_ticks;
};

// The limit is tested after the step: 14 less 5 is 9 and ends the period, 15 less 5 is 10 and runs
// on. A stopped clock at 9 or less is also set to zero, but without a signal.
TEST(EndOfPeriod, FiresAtNineHundredthsOrLess) {
  const ZeroCase cases[] = {
      {"running 0:00.12, step 5", {0, 0, 12}, 1, 5, {0, 0, 0}, 0, signal_horn, 19},
      {"running 0:00.14, step 5 reaches 9", {0, 0, 14}, 1, 5, {0, 0, 0}, 0, signal_horn, 19},
      {"running 0:00.15, step 5 reaches 10", {0, 0, 15}, 1, 5, {0, 0, 10}, 1, signal_none, 0},
      {"stopped at 0:00.09", {0, 0, 9}, 0, 5, {0, 0, 0}, 0, signal_none, 0},
      {"stopped at 0:00.03", {0, 0, 3}, 0, 5, {0, 0, 0}, 0, signal_none, 0},
      {"stopped at 0:00.10", {0, 0, 10}, 0, 5, {0, 0, 10}, 0, signal_none, 0},
      {"stopped at 0:01.05", {0, 1, 5}, 0, 5, {0, 1, 5}, 0, signal_none, 0},
  };
  for (const ZeroCase& c : cases) {
    ClockRun run;
    run.set_clock(c.before);
    run.state.running = c.running;
    run.tick(c.step);
    const ClockTime after = run.clock();
    EXPECT_EQ(remaining_hundredths(after), remaining_hundredths(c.after)) << c.name;
    EXPECT_EQ(run.state.running, c.running_after) << c.name;
    EXPECT_EQ(run.state.signal_code, c.signal) << c.name;
    EXPECT_EQ(run.state.end_signal_ticks, c.end_signal_ticks) << c.name;
    EXPECT_EQ(run.state.attack_signal_ticks, 0) << c.name;
  }
}

// The game clock still takes its step in the tick that stops it, 5:00.00 to 4:59.95, and holds
// there.
TEST(AttackExpiry, StopsBothClocksAndKeepsTheGameTime) {
  ClockRun run;
  run.set_clock({5, 0, 0});
  run.set_attack(0, 12);
  run.state.running = 1;
  run.state.attack_running = 1;
  run.tick(5);
  EXPECT_EQ(run.state.running, 0);
  EXPECT_EQ(run.state.attack_running, 0);
  EXPECT_EQ(run.state.attack_hundredths, 0);
  EXPECT_EQ(remaining_hundredths(run.clock()), remaining_hundredths({4, 59, 95}));
  EXPECT_EQ(run.state.signal_code, signal_attack);
  EXPECT_EQ(run.state.attack_signal_ticks, 19);
  EXPECT_EQ(run.state.end_signal_ticks, 0);
}

// Both clocks go from 12 to 7 in one tick. The game clock still ends at zero, but only the attack
// counter is started.
TEST(AttackExpiry, WinsOverTheEndOfPeriodInTheSameTick) {
  ClockRun run;
  run.set_clock({0, 0, 12});
  run.set_attack(0, 12);
  run.state.running = 1;
  run.state.attack_running = 1;
  run.tick(5);
  EXPECT_EQ(run.state.signal_code, signal_attack);
  EXPECT_EQ(run.state.attack_signal_ticks, 19);
  EXPECT_EQ(run.state.end_signal_ticks, 0);
  EXPECT_EQ(run.state.hundredths, 0);
}

TEST(AttackExpiry, GivesNoSignalAfterTheEndOfThePeriod) {
  ClockRun run;
  run.set_clock({0, 0, 12});
  run.set_attack(1, 0);
  run.state.running = 1;
  run.state.attack_running = 1;
  run.tick(5);
  ASSERT_EQ(run.state.running, 0);
  EXPECT_EQ(run.state.attack_running, 1);
  EXPECT_EQ(run.state.signal_code, signal_horn);
  const int16_t attack_before = run.state.attack_hundredths;
  run.tick(5);
  EXPECT_EQ(run.state.attack_hundredths, attack_before - 5) << "the attack clock counts on";
  // The attack clock stands at 0.90 here and needs 17 more steps of 5 to come to 9 or less, so 30
  // is only an upper bound.
  for (int i = 0; i < 30 && run.state.attack_running != 0; ++i) run.tick(5);
  EXPECT_EQ(run.state.attack_running, 0);
  EXPECT_EQ(run.state.attack_seconds, 0);
  EXPECT_EQ(run.state.attack_hundredths, 0);
  EXPECT_EQ(run.state.attack_signal_ticks, 0);
}

// The code of each tick's signal slot from a start of both counters, as the tick sets them.
std::vector<GlyphCode> signal_codes(int16_t end_ticks, int16_t attack_ticks, int count,
                                    int horn_after = -1) {
  CountdownState state;
  store_countdown_start_values(state);
  state.end_signal_ticks = end_ticks;
  state.attack_signal_ticks = attack_ticks;
  std::vector<GlyphCode> codes;
  for (int tick = 0; tick < count; ++tick) {
    // Set before the code is chosen, like a horn command given between two ticks; the default of
    // -1 matches no tick.
    if (tick == horn_after) state.end_signal_ticks = signal_length_ticks;
    choose_signal_code(state);
    codes.push_back(state.signal_code);
  }
  return codes;
}

std::vector<GlyphCode> runs(std::initializer_list<std::pair<int, GlyphCode>> parts) {
  std::vector<GlyphCode> codes;
  for (const auto& [count, code] : parts) {
    for (int i = 0; i < count; ++i) codes.push_back(code);
  }
  return codes;
}

// A counter of 20 gives 19 codes, because it is lowered before it is tested. In the late horn case
// the attack code holds for one tick more: on tick 19 its counter runs out while the horn's still
// runs, and the horn shows from tick 20 to 23. The length of each expected list sets how many
// ticks are run.
TEST(SignalCode, CarriesEachCounterForNineteenTicksWithTheAttackCodeOnTop) {
  struct CarriesEachCounterForNineteenTicksWithTheAttackCodeOnTopCase {
    const char* name;
    int16_t end_ticks;
    int16_t attack_ticks;
    int horn_after;
    std::vector<GlyphCode> codes;
  };
  const CarriesEachCounterForNineteenTicksWithTheAttackCodeOnTopCase cases[] = {
      {"horn alone", 20, 0, -1, runs({{19, signal_horn}, {3, signal_none}})},
      {"attack alone", 0, 20, -1, runs({{19, signal_attack}, {3, signal_none}})},
      {"both at once", 20, 20, -1, runs({{19, signal_attack}, {3, signal_none}})},
      {"horn sounded five ticks into the attack signal", 0, 20, 5,
       runs({{20, signal_attack}, {4, signal_horn}, {3, signal_none}})},
      {"nothing", 0, 0, -1, runs({{4, signal_none}})},
  };
  for (const CarriesEachCounterForNineteenTicksWithTheAttackCodeOnTopCase& c : cases) {
    EXPECT_EQ(
        signal_codes(c.end_ticks, c.attack_ticks, static_cast<int>(c.codes.size()), c.horn_after),
        c.codes)
        << c.name;
  }
}

// The phase is judged on the hundredths after the step, and being below 50 is not enough: the
// stopped clock at 20 gives no blink.
TEST(BlinkPhase, IsSetWhileRunningBelowFiftyHundredths) {
  struct IsSetWhileRunningBelowFiftyHundredthsCase {
    ClockTime before;
    uint8_t running;
    bool blink;
  };
  const IsSetWhileRunningBelowFiftyHundredthsCase cases[] = {
      {{5, 0, 54}, 1, true},   // 49 after the step
      {{5, 0, 55}, 1, false},  // 50
      {{5, 0, 5}, 1, true},    // 0
      {{5, 0, 3}, 1, false},   // borrowed: 4:59.98
      {{5, 0, 20}, 0, false},
  };
  for (const IsSetWhileRunningBelowFiftyHundredthsCase& c : cases) {
    ClockRun run;
    run.set_clock(c.before);
    run.state.running = c.running;
    EXPECT_EQ(run.tick(5), c.blink) << remaining_hundredths(c.before);
  }
}

}  // namespace
}  // namespace sb::testing
