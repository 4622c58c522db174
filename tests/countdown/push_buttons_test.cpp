// The push buttons through the whole tick: read once at its end, acting as a level.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "boardlink/glyphs.h"
#include "countdown/countdown_inputs.h"
#include "countdown/countdown_program.h"
#include "countdown/countdown_tick.h"
#include "recording_platform.h"

namespace sb::testing {
namespace {

// Tries all 16 values of the four input lines. Only those with a single bit set map to a command;
// 0 and every combination must give none.
TEST(ButtonCommand, ActsOnSingleButtonsOnly) {
  for (uint8_t value = 0; value < 16; ++value) {
    Command expected = Command::none;
    if (value == 1) expected = Command::ResetAttack;
    if (value == 2) expected = Command::StartStop;
    if (value == 4) expected = Command::SoundHorn;
    if (value == 8) expected = Command::ResumeAttack;
    EXPECT_EQ(button_command(value), expected) << int{value};
  }
}

// Each test gets a fresh program with its start values stored, bound to a platform that records
// what it does. Buttons stay pressed until press_buttons is called again.
class CountdownTickTest : public ::testing::Test {
 protected:
  CountdownTickTest() {
    program.bind(platform);
    program.store_start_values();
  }

  // One tick, the wall clock moved on by step hundredths.
  void tick(int step = 5) {
    // The count keeps growing and only its seconds and hundredths are handed on, so 105 becomes
    // second 1, hundredth 5. A step of 0 leaves the time as it was.
    wall += step;
    platform.wall_time.hundredths = static_cast<uint16_t>(wall % 100);
    platform.wall_time.second = static_cast<uint16_t>(wall / 100 % 60);
    countdown_tick(program);
  }

  RecordingPlatform platform;
  CountdownProgram program;
  long wall = 0;
};

TEST_F(CountdownTickTest, HeldStartStopInvertsOnEveryTickWithItsBeepInside) {
  platform.press_buttons(2);
  std::vector<uint8_t> running;
  for (int i = 0; i < 3; ++i) {
    tick();
    running.push_back(program.state.running);
  }
  // Nothing waits for the button to be released: held over three ticks, it starts, stops and
  // starts the clock, with one wait of 100 ms each time.
  EXPECT_EQ(running, (std::vector<uint8_t>{1, 0, 1}));
  EXPECT_EQ(platform.lines_of({"wait"}),
            (std::vector<std::string>{"wait 100", "wait 100", "wait 100"}));
  EXPECT_EQ(platform.lock_depth, 0);
  EXPECT_EQ(std::count(platform.log.begin(), platform.log.end(), "lock"), 0)
      << "the tick holds the lock already";
}

TEST_F(CountdownTickTest, IgnoresTwoButtonsAtOnce) {
  // The value 3 combines the reset and start/stop buttons, and neither may act.
  platform.press_buttons(3);
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(program.state.running, 0);
  EXPECT_EQ(program.state.attack_seconds, 30);
  EXPECT_TRUE(platform.sounds().empty());
}

TEST_F(CountdownTickTest, HeldHornButtonKeepsTheSignalGoing) {
  platform.press_buttons(4);
  std::vector<GlyphCode> codes;
  for (int i = 0; i < 30; ++i) {
    tick();
    // The buttons are read at the end of the tick, after the counting, so a held button leaves the
    // full 20 each time.
    EXPECT_EQ(program.state.end_signal_ticks, 20) << "tick " << i;
  }
  platform.press_buttons(0);
  for (int i = 0; i < 21; ++i) {
    tick();
    codes.push_back(program.state.signal_code);
  }
  std::vector<GlyphCode> expected(21, signal_none);
  // The 20 left by the last held tick gives the horn code for 19 ticks after release; the
  // remaining two show no signal.
  std::fill_n(expected.begin(), 19, signal_horn);
  EXPECT_EQ(codes, expected);
}

TEST_F(CountdownTickTest, ButtonsResetAndResumeTheAttackClock) {
  program.state.minutes = 0;
  program.state.seconds = 25;
  program.state.hundredths = 40;
  program.state.running = 1;
  platform.press_buttons(1);
  // With no time elapsed, the attack clock must take over exactly 25.40.
  tick(0);
  EXPECT_EQ(program.state.attack_seconds, 25);
  EXPECT_EQ(program.state.attack_hundredths, 40);
  EXPECT_EQ(program.state.attack_running, 1);
  program.state.attack_running = 0;
  // 28 s is more than the 25 s left in the game, so resuming must cut it back to 25.
  program.state.attack_seconds = 28;
  platform.press_buttons(8);
  tick(0);
  EXPECT_EQ(program.state.attack_seconds, 25);
  EXPECT_EQ(program.state.attack_running, 1);
}

}  // namespace
}  // namespace sb::testing
