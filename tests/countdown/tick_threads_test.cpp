// Keyboard commands from the main thread against the countdown tick running on a thread of its
// own, as the Linux host runs it: every tick must see each command whole. The ThreadSanitizer
// build checks the locking as well.

#include <gtest/gtest.h>

#include "countdown/countdown_commands.h"
#include "countdown/countdown_program.h"
#include "threaded_tick_platform.h"

namespace sb::testing {
namespace {

TEST(TsanTickAgainstCommands, EveryTickSeesNextPeriodAndResetAttackWhole) {
  ThreadedTickPlatform platform;
  CountdownProgram program;
  program.bind(platform);
  program.store_start_values();
  platform.install_tick_handler(TickHandler{
      [](void* context) { static_cast<CountdownProgram*>(context)->tick(); }, &program});

  // Periods 1 and 2 start at 20:00 with no fouls, the extra period at 5:00. A NextPeriod seen
  // half done shows a period with the other period's minutes or fouls. ResetAttack gives the
  // attack clock 30 s with the game clock's hundredths, which stand at 99 here.
  int broken_ticks = 0;
  int ticks = 0;
  platform.start_ticking([&] {
    const CountdownState& state = program.state;
    ++ticks;
    const bool extra = state.period == extra_period;
    const bool period_whole =
        state.minutes == (extra ? 5 : 20) && (extra || state.period != 2 || state.home_fouls == 0);
    const bool attack_whole = state.attack_seconds == 30 &&
                              (state.attack_hundredths == 100 || state.attack_hundredths == 99);
    if (!period_whole || !attack_whole) ++broken_ticks;
  });

  const Command round[] = {Command::HomeFoul,   Command::NextPeriod, Command::ResetAttack,
                           Command::NextPeriod, Command::HomeFoul,   Command::NextPeriod};
  for (int iteration = 0; iteration < 150; ++iteration) {
    for (const Command command : round) {
      program.perform(command, CommandContext::key_loop);
      platform.wait_for_next_tick();
    }
  }
  platform.stop_ticking();

  EXPECT_GT(ticks, 6 * 150);
  EXPECT_EQ(broken_ticks, 0);
  EXPECT_EQ(program.state.period, 1);
}

}  // namespace
}  // namespace sb::testing
