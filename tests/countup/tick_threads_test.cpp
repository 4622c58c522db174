// Keyboard commands from the main thread against a tick running on a thread of its own, the way
// the Linux host runs them. Every frame the tick sends must show each command whole.

#include <gtest/gtest.h>

#include <vector>

#include "countup/countup_edition.h"
#include "countup/countup_program.h"
#include "segments.h"
#include "threaded_tick_platform.h"

namespace sb {
namespace {

// The digit a segment byte shows, without its point; -1 for a blank.
int shown_digit(uint8_t segments) {
  const auto without_point = static_cast<uint8_t>(segments & ~testing::point);
  for (int value = 0; value < 10; ++value) {
    if (testing::digit_segments[value] == without_point) return value;
  }
  return -1;
}

int two_digits(uint8_t tens, uint8_t units) {
  const int high = shown_digit(tens);
  return (high < 0 ? 0 : high * 10) + shown_digit(units);
}

TEST(TsanTickAgainstCommands, EveryFrameShowsNextPeriodAndStartStopWhole) {
  testing::ThreadedTickPlatform platform;
  CountupProgram countup;
  countup.bind(countup_console_edition, platform);
  countup.store_start_values();
  // With the accumulator empty and a frozen wall clock the running clock stays at 0:00, where
  // NextPeriod is always accepted.
  countup.state.hundredths = 0;
  platform.install_tick_handler(
      TickHandler{[](void* context) { static_cast<CountupProgram*>(context)->tick(); }, &countup});
  platform.start_ticking();

  // Each command's whole result keeps: half 1 shows no home points or fouls, half 2 no guest
  // fouls. A NextPeriod seen half done would show the new half with the old points or fouls.
  const Command round[] = {Command::GuestFoul, Command::StartStop,   Command::NextPeriod,
                           Command::HomeFoul,  Command::HomePlusOne, Command::StartStop,
                           Command::NextPeriod};
  for (int iteration = 0; iteration < 120; ++iteration) {
    for (Command command : round) {
      countup.perform(command, CommandContext::key_loop);
      platform.wait_for_next_tick();
    }
  }
  platform.stop_ticking();

  ASSERT_GT(platform.frames().size(), 7u * 120u);
  for (const std::vector<uint8_t>& writes : platform.frames()) {
    const std::vector<uint8_t> slots = testing::shifted_bytes(writes);
    ASSERT_GE(slots.size(), 12u) << "a frame and the keypad scan";
    const bool stopped_dot = (slots[1] & testing::point) != 0;
    const bool running_dot = (slots[4] & testing::point) != 0;
    EXPECT_NE(stopped_dot, running_dot) << "the stopped and running dots of one frame";
    const int period = shown_digit(slots[5]);
    const int home_score = two_digits(slots[6], slots[7]);
    const int home_fouls = shown_digit(slots[10]);
    const int guest_fouls = shown_digit(slots[11]);
    EXPECT_EQ(shown_digit(slots[1]), 0) << "the clock stays at 0:00";
    if (period == 1) {
      EXPECT_EQ(home_score, 0);
      EXPECT_EQ(home_fouls, 0);
    } else {
      EXPECT_EQ(period, 2);
      EXPECT_EQ(guest_fouls, 0);
    }
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace sb
