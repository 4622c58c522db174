// Keyboard commands from the main thread against a tick running on a thread of its own, the way
// the Linux host runs them. Every frame the tick sends must show each command whole.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "countup/commands.h"
#include "countup/editions.h"
#include "countup/program.h"
#include "segments.h"

namespace sb {
namespace {

// A tick thread that runs the installed handler under the tick mutex, and records each tick's
// data-port writes as one frame.
class ThreadedPlatform final : public Platform {
 public:
  void start_ticking() {
    ticker_ = std::thread([this] {
      while (!stop_.load()) {
        {
          const std::lock_guard<std::mutex> lock(tick_mutex_);
          current_.clear();
          installed_();
          frames_.push_back(current_);
        }
        ticks_.fetch_add(1);
        std::this_thread::yield();
      }
    });
  }
  void stop_ticking() {
    stop_.store(true);
    ticker_.join();
  }
  uint64_t ticks() const { return ticks_.load(); }
  // Read after stop_ticking only.
  const std::vector<std::vector<uint8_t>>& frames() const { return frames_; }

  void write_data_port(uint8_t value) override { current_.push_back(value); }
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
  void lock_tick() override { tick_mutex_.lock(); }
  void unlock_tick() override { tick_mutex_.unlock(); }
  void end_program(int) override {}

 private:
  std::mutex tick_mutex_;
  std::thread ticker_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> ticks_{0};
  TickHandler installed_;
  std::vector<uint8_t> current_;
  std::vector<std::vector<uint8_t>> frames_;
};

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
  ThreadedPlatform platform;
  Countup countup;
  const ProgramDefinition program = countup_program(countup, countup_console_edition, platform);
  store_countup_start_values(countup.state, countup_console_edition);
  // With the accumulator empty and a frozen wall clock the running clock stays at 0:00, where
  // NextPeriod is always accepted.
  countup.state.hundredths = 0;
  platform.install_tick_handler(TickHandler{program.tick, program.context});
  platform.start_ticking();

  // Each command's whole result keeps: half 1 shows no home points or fouls, half 2 no guest
  // fouls. A NextPeriod seen half done would show the new half with the old points or fouls.
  const Command round[] = {Command::GuestFoul, Command::StartStop,   Command::NextPeriod,
                           Command::HomeFoul,  Command::HomePlusOne, Command::StartStop,
                           Command::NextPeriod};
  uint8_t last_key = 0;
  for (int iteration = 0; iteration < 120; ++iteration) {
    for (Command command : round) {
      const uint64_t seen = platform.ticks();
      perform_keyboard_command(countup, command, last_key);
      while (platform.ticks() == seen) std::this_thread::yield();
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
