// Keyboard commands from the main thread against the countdown tick running on a thread of its
// own, as the Linux host runs it: every tick must see each command whole. The ThreadSanitizer
// build checks the locking as well.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "countdown/countdown_commands.h"
#include "countdown/countdown_program.h"

namespace sb::testing {
namespace {

// Fires the installed handler on a thread of its own under the tick mutex, then lets the test
// look at the record while the mutex is still held. The wall clock stands still.
class TickingPlatform final : public Platform {
 public:
  void start(std::function<void()> after_tick) {
    after_tick_ = std::move(after_tick);
    ticker_ = std::thread([this] {
      while (!stop_.load()) {
        {
          const std::lock_guard<std::mutex> lock(mutex_);
          installed_();
          after_tick_();
        }
        ticks_.fetch_add(1);
        std::this_thread::yield();
      }
    });
  }
  void stop() {
    stop_.store(true);
    ticker_.join();
  }
  void wait_for_next_tick() {
    const uint64_t seen = ticks_.load();
    while (ticks_.load() == seen) std::this_thread::yield();
  }

  void write_data_port(uint8_t) override {}
  void write_control_port(uint8_t) override {}
  uint8_t read_status_port() override { return 0x7F; }
  WallTime read_wall_clock() override { return WallTime{10, 0, 0, 0}; }
  CalendarDate read_date() override { return {}; }
  TickHandler read_tick_handler() override { return installed_; }
  void install_tick_handler(TickHandler handler) override { installed_ = handler; }
  void clear_screen() override {}
  void move_cursor(uint8_t, uint8_t) override {}
  void set_text_colour(uint8_t) override {}
  void set_background_colour(uint8_t) override {}
  void write_character(uint8_t) override {}
  void write_text(const char*) override {}
  void write_number(int32_t, uint8_t) override {}
  uint8_t read_key() override { return 'x'; }
  void speaker_on(uint16_t) override {}
  void speaker_off() override {}
  void wait_milliseconds(uint16_t) override { std::this_thread::yield(); }
  void lock_tick() override { mutex_.lock(); }
  void unlock_tick() override { mutex_.unlock(); }
  void end_program(int) override {}

 private:
  std::mutex mutex_;
  std::thread ticker_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> ticks_{0};
  TickHandler installed_;
  std::function<void()> after_tick_;
};

TEST(TsanTickAgainstCommands, EveryTickSeesNextPeriodAndResetAttackWhole) {
  TickingPlatform platform;
  CountdownProgram program;
  const ProgramDefinition definition = countdown_program(program, platform);
  definition.store_start_values(definition.context);
  platform.install_tick_handler(TickHandler{definition.tick, definition.context});

  // Periods 1 and 2 start at 20:00 with no fouls, the extra period at 5:00. A NextPeriod seen
  // half done shows a period with the other period's minutes or fouls. ResetAttack gives the
  // attack clock 30 s with the game clock's hundredths, which stand at 99 here.
  int broken_ticks = 0;
  int ticks = 0;
  platform.start([&] {
    const CountdownState& state = program.state;
    ++ticks;
    const bool extra = state.period == extra_period;
    const bool period_whole = state.minutes == (extra ? 5 : 20) &&
                              (extra || state.period != 2 || state.home_fouls == 0);
    const bool attack_whole = state.attack_seconds == 30 &&
                              (state.attack_hundredths == 100 || state.attack_hundredths == 99);
    if (!period_whole || !attack_whole) ++broken_ticks;
  });

  const Command round[] = {Command::HomeFoul,   Command::NextPeriod, Command::ResetAttack,
                           Command::NextPeriod, Command::HomeFoul,   Command::NextPeriod};
  for (int iteration = 0; iteration < 150; ++iteration) {
    for (const Command command : round) {
      perform_countdown_command(program, command, CommandContext::key_loop);
      platform.wait_for_next_tick();
    }
  }
  platform.stop();

  EXPECT_GT(ticks, 6 * 150);
  EXPECT_EQ(broken_ticks, 0);
  EXPECT_EQ(program.state.period, 1);
}

}  // namespace
}  // namespace sb::testing
