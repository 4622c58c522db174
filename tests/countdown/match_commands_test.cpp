/*
 * Applies single operator commands to a state set up by hand and checks both the fields that must
 * change and those that must not. Points, fouls and the horn go through apply_countdown_command,
 * while the period, attack clock and start/stop functions are called directly. No tick runs
 * between setting up the state and checking it, so each result comes from the command alone. The
 * attack clock tests share one helper, which also verifies that the game clock is untouched.
 */
#include <gtest/gtest.h>

#include "clock_fixture.h"
#include "countdown/countdown_commands.h"

namespace sb::testing {
namespace {

TEST(PointsAndFouls, WrapAroundAtTheirLimits) {
  struct WrapAroundAtTheirLimitsCase {
    Command command;
    uint8_t before;
    uint8_t after;
  };
  // Points stay within 0 to 199 and fouls within 0 to 8. Passing the upper limit gives 0 and not
  // the remainder: 199 plus 2 is 0, not 1. Taking a point from 0 gives 199.
  const WrapAroundAtTheirLimitsCase cases[] = {
      {Command::HomePlusOne, 0, 1},     {Command::HomePlusOne, 99, 100},
      {Command::HomePlusOne, 198, 199}, {Command::HomePlusOne, 199, 0},
      {Command::HomePlusTwo, 197, 199}, {Command::HomePlusTwo, 198, 0},
      {Command::HomePlusTwo, 199, 0},   {Command::HomePlusTwo, 10, 12},
      {Command::HomeMinusOne, 0, 199},  {Command::HomeMinusOne, 100, 99},
      {Command::HomeFoul, 7, 8},        {Command::HomeFoul, 8, 0},
      {Command::GuestPlusOne, 199, 0},  {Command::GuestPlusOne, 41, 42},
      {Command::GuestPlusTwo, 198, 0},  {Command::GuestPlusTwo, 197, 199},
      {Command::GuestMinusOne, 0, 199}, {Command::GuestMinusOne, 1, 0},
      {Command::GuestFoul, 8, 0},       {Command::GuestFoul, 0, 1},
  };
  for (const WrapAroundAtTheirLimitsCase& c : cases) {
    const bool home = c.command == Command::HomePlusOne || c.command == Command::HomePlusTwo ||
                      c.command == Command::HomeMinusOne || c.command == Command::HomeFoul;
    const bool foul = c.command == Command::HomeFoul || c.command == Command::GuestFoul;
    CountdownState state;
    // References into the state let one loop serve both sides and both kinds of count. The second
    // reference is the same count of the opposite side, which catches a command that changes the
    // wrong team.
    uint8_t& field = foul ? (home ? state.home_fouls : state.guest_fouls)
                          : (home ? state.home_score : state.guest_score);
    uint8_t& other = foul ? (home ? state.guest_fouls : state.home_fouls)
                          : (home ? state.guest_score : state.home_score);
    field = c.before;
    other = 5;
    apply_countdown_command(state, c.command);
    // The casts make the command and the count print as numbers; a uint8_t would be streamed as a
    // character.
    EXPECT_EQ(field, c.after) << static_cast<int>(c.command) << " from " << int{c.before};
    EXPECT_EQ(other, 5) << "the other side is left alone";
  }
}

TEST(SoundHorn, StartsTheHornSignal) {
  CountdownState state;
  // Starting from 3 shows that the command sets the counter to 20 afresh instead of adding to what
  // is left.
  state.end_signal_ticks = 3;
  apply_countdown_command(state, Command::SoundHorn);
  EXPECT_EQ(state.end_signal_ticks, 20);
}

TEST(NextPeriod, CyclesThroughTheExtraPeriod) {
  struct CyclesThroughTheExtraPeriodCase {
    int16_t period_before;
    uint8_t running;
    int16_t period_after;
    int16_t minutes_after;
    uint8_t fouls_after;
  };
  // Fouls carry over only from period 2 into the extra period 3, which lasts 5 minutes; the other
  // changes clear them. The rows with running set to 1 show that the period may change while the
  // clock runs and that it keeps running.
  const CyclesThroughTheExtraPeriodCase cases[] = {
      {1, 0, 2, 20, 0}, {2, 0, 3, 5, 6}, {3, 0, 1, 20, 0}, {1, 1, 2, 20, 0}, {2, 1, 3, 5, 6},
  };
  for (const CyclesThroughTheExtraPeriodCase& c : cases) {
    CountdownState state;
    store_countdown_start_values(state);
    state.period = c.period_before;
    state.running = c.running;
    // Leftover time of 0:12.34 and non-zero counts make it visible which fields the change resets
    // and which it leaves alone.
    state.minutes = 0;
    state.seconds = 12;
    state.hundredths = 34;
    state.home_fouls = 6;
    state.guest_fouls = 6;
    state.home_score = 77;
    state.attack_seconds = 13;
    state.attack_running = c.running;
    state.end_signal_ticks = 4;
    next_period(state);
    const std::string where = "from period " + std::to_string(c.period_before);
    EXPECT_EQ(state.period, c.period_after) << where;
    EXPECT_EQ(state.minutes, c.minutes_after) << where;
    EXPECT_EQ(state.seconds, 0) << where;
    // A new period begins with 99 hundredths, unlike the program start, which stores 100.
    EXPECT_EQ(state.hundredths, 99) << where;
    EXPECT_EQ(state.home_fouls, c.fouls_after) << where;
    EXPECT_EQ(state.guest_fouls, c.fouls_after) << where;
    EXPECT_EQ(state.running, c.running) << where;
    EXPECT_EQ(state.home_score, 77) << where;
    EXPECT_EQ(state.attack_seconds, 13) << where;
    EXPECT_EQ(state.attack_running, c.running) << where;
    EXPECT_EQ(state.end_signal_ticks, 4) << where;
  }
}

struct AttackCase {
  const char* name;
  ClockTime game;
  uint8_t running;
  int16_t attack_seconds_before;
  int16_t attack_hundredths_before;
  uint8_t attack_running_before;
  int16_t attack_seconds_after;
  int16_t attack_hundredths_after;
  uint8_t attack_running_after;
};

// The command is passed as a function pointer, so reset_attack and resume_attack run through the
// same setup and checks.
void expect_attack(const AttackCase& c, void (*command)(CountdownState&)) {
  CountdownState state;
  state.minutes = c.game.minutes;
  state.seconds = c.game.seconds;
  state.hundredths = c.game.hundredths;
  state.running = c.running;
  state.attack_seconds = c.attack_seconds_before;
  state.attack_hundredths = c.attack_hundredths_before;
  state.attack_running = c.attack_running_before;
  command(state);
  EXPECT_EQ(state.attack_seconds, c.attack_seconds_after) << c.name;
  EXPECT_EQ(state.attack_hundredths, c.attack_hundredths_after) << c.name;
  EXPECT_EQ(state.attack_running, c.attack_running_after) << c.name;
  // Comparing one total in hundredths covers minutes, seconds and hundredths of the game clock at
  // once.
  EXPECT_EQ(remaining_hundredths({state.minutes, state.seconds, state.hundredths}),
            remaining_hundredths(c.game))
      << c.name << ": the game clock is left alone";
  EXPECT_EQ(state.running, c.running) << c.name;
}

TEST(ResetAttack, TakesThirtySecondsOrTheGameClocksLastSeconds) {
  // The seconds become 30, or those of the game clock once fewer than 30 remain. The hundredths
  // are taken from the game clock either way, so 1:25.40 gives 30.40 and 0:29.99 gives 29.99. The
  // attack clock then runs exactly if the game clock does, which stops one left running beside a
  // stopped game.
  const AttackCase cases[] = {
      {"at 0:25.40", {0, 25, 40}, 1, 12, 0, 0, 25, 40, 1},
      {"at 1:25.40", {1, 25, 40}, 1, 12, 0, 0, 30, 40, 1},
      {"at 0:35.40", {0, 35, 40}, 1, 12, 0, 0, 30, 40, 1},
      {"at 0:30.00", {0, 30, 0}, 1, 3, 50, 1, 30, 0, 1},
      {"at 0:29.99", {0, 29, 99}, 1, 3, 50, 1, 29, 99, 1},
      {"stopped at 0:25.40", {0, 25, 40}, 0, 12, 0, 0, 25, 40, 0},
      {"stopped, attack clock left running", {5, 0, 100}, 0, 12, 0, 1, 30, 100, 1},
  };
  for (const AttackCase& c : cases) expect_attack(c, reset_attack);
}

TEST(ResumeAttack, RunsTheAttackClockOnlyWithTheGameClock) {
  // With the game clock stopped nothing changes. Otherwise, in the last minute, attack seconds
  // equal to or above those of the game clock are replaced by its time: 20.10 at 0:20.50 becomes
  // 20.50, while 19.10 stays. An attack clock at 0 s restarts at 30.99. At 0:00.50 the 7 s first
  // give way to the game clock's 0 s, so that case ends at 30.99 too.
  const AttackCase cases[] = {
      {"game clock stopped", {0, 20, 50}, 0, 24, 10, 0, 24, 10, 0},
      {"running at 0:20.50, attack at 24 s", {0, 20, 50}, 1, 24, 10, 0, 20, 50, 1},
      {"running at 0:20.50, attack at 20 s", {0, 20, 50}, 1, 20, 10, 0, 20, 50, 1},
      {"running at 0:20.50, attack at 19 s", {0, 20, 50}, 1, 19, 10, 0, 19, 10, 1},
      {"running at 1:20.50, attack at 24 s", {1, 20, 50}, 1, 24, 10, 0, 24, 10, 1},
      {"running at 5:00, attack at 0 s", {5, 0, 0}, 1, 0, 0, 0, 30, 99, 1},
      {"running at 0:00.50, attack at 7 s", {0, 0, 50}, 1, 7, 0, 0, 30, 99, 1},
  };
  for (const AttackCase& c : cases) expect_attack(c, resume_attack);
}

TEST(StartStop, RestartsTheAttackClockOnlyWhenItShowsTheGameClock) {
  struct RestartsTheAttackClockOnlyWhenItShowsTheGameClockCase {
    const char* name;
    ClockTime game;
    uint8_t running;
    int16_t attack_seconds;
    int16_t attack_hundredths;
    uint8_t attack_running;
    // True where start_stop must return false because no time is left.
    bool refused;
    uint8_t running_after;
    uint8_t attack_running_after;
  };
  // On a start the attack clock runs only if its seconds and hundredths both equal those of the
  // game clock. Minutes are not compared, so 3:18.20 matches 18.20. One hundredth remaining is
  // enough to start, but at 0:00.00 the start is refused and the attack clock is stopped as well.
  const RestartsTheAttackClockOnlyWhenItShowsTheGameClockCase cases[] = {
      {"start at 0:18.20, attack at 18.20", {0, 18, 20}, 0, 18, 20, 0, false, 1, 1},
      {"start at 0:18.20, attack at 18.21", {0, 18, 20}, 0, 18, 21, 0, false, 1, 0},
      {"start at 0:18.20, attack at 17.20", {0, 18, 20}, 0, 17, 20, 0, false, 1, 0},
      {"start at 3:18.20, attack at 18.20", {3, 18, 20}, 0, 18, 20, 0, false, 1, 1},
      {"program start: 20:00.100 against 30.100", {20, 0, 100}, 0, 30, 100, 0, false, 1, 0},
      {"stop stops the attack clock", {0, 18, 20}, 1, 10, 0, 1, false, 0, 0},
      {"refused at 0:00.00", {0, 0, 0}, 0, 0, 0, 0, true, 0, 0},
      {"refused at the end of a period stops the attack clock left running",
       {0, 0, 0},
       0,
       12,
       40,
       1,
       true,
       0,
       0},
      {"0:00.01 is not refused", {0, 0, 1}, 0, 5, 0, 0, false, 1, 0},
  };
  for (const RestartsTheAttackClockOnlyWhenItShowsTheGameClockCase& c : cases) {
    CountdownState state;
    state.minutes = c.game.minutes;
    state.seconds = c.game.seconds;
    state.hundredths = c.game.hundredths;
    state.running = c.running;
    state.attack_seconds = c.attack_seconds;
    state.attack_hundredths = c.attack_hundredths;
    state.attack_running = c.attack_running;
    // This check also performs the command, so it must come before the two that read the state.
    EXPECT_EQ(start_stop(state), !c.refused) << c.name;
    EXPECT_EQ(state.running, c.running_after) << c.name;
    EXPECT_EQ(state.attack_running, c.attack_running_after) << c.name;
  }
}

}  // namespace
}  // namespace sb::testing
