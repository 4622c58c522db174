#include "console/console_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "sound_lines.h"

namespace sb {
namespace {

using Lines = std::vector<std::string>;

// An edition's clock fields, before and after one command.
struct Fields {
  int16_t minutes, seconds, attack_seconds;
  uint8_t running, clock_mode;
  friend bool operator==(const Fields&, const Fields&) = default;
};

struct CommandCase {
  const char* what;
  Command command;
  bool has_attack_clock;
  std::string typed;
  bool performed;
  Fields after;  // from {20, 0, 30, 0, 0}
  Lines sounds;
};

const Lines entry_beeps =
    testing::joined({testing::short_beep, testing::short_beep, testing::long_beep});

class ConsoleCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ConsoleCommand, WritesOnlyItsOwnField) {
  const CommandCase& c = GetParam();
  testing::FakePlatform platform;
  platform.queue_text(c.typed);
  Fields fields{20, 0, 30, 0, 0};
  uint8_t last_key = 0;
  const ConsoleCommandFields targets{fields.minutes, fields.seconds,
                                     c.has_attack_clock ? &fields.attack_seconds : nullptr,
                                     fields.running, fields.clock_mode};
  EXPECT_EQ(perform_console_command(platform, c.command, targets, last_key), c.performed);
  EXPECT_EQ(fields, c.after);
  EXPECT_EQ(platform.sounds(), c.sounds);
  EXPECT_EQ(platform.keys_left(), 0u);
  EXPECT_TRUE(platform.lock_misuse.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ConsoleCommand,
    ::testing::Values(
        CommandCase{"minutes", Command::EnterMinutes, false, "29", true, {29, 0, 30, 0, 0},
                    entry_beeps},
        CommandCase{"seconds", Command::EnterSeconds, true, "59", true, {20, 59, 30, 0, 0},
                    entry_beeps},
        CommandCase{"attack", Command::EnterAttack, true, "39", true, {20, 0, 39, 0, 0},
                    entry_beeps},
        CommandCase{"attack_without_an_attack_clock", Command::EnterAttack, false, "", false,
                    {20, 0, 30, 0, 0}, {}},
        CommandCase{"clock_mode_while_stopped", Command::ToggleClockMode, false, "", true,
                    {20, 0, 30, 0, 1}, testing::long_beep},
        CommandCase{"start_stop_is_the_editions", Command::StartStop, true, "", false,
                    {20, 0, 30, 0, 0}, {}},
        CommandCase{"points_are_the_editions", Command::HomePlusOne, false, "", false,
                    {20, 0, 30, 0, 0}, {}}),
    [](const ::testing::TestParamInfo<CommandCase>& param_info) {
      return std::string(param_info.param.what);
    });

TEST(StartStopAnswer, ARefusalBeepsLongThenShort) {
  struct Case {
    bool accepted;
    Lines sounds;
  };
  const Case cases[] = {
      {true, testing::short_beep},
      {false, testing::joined({testing::long_beep, testing::short_beep})},
  };
  for (const Case& c : cases) {
    testing::FakePlatform platform;
    answer_start_stop(platform, c.accepted);
    EXPECT_EQ(platform.sounds(), c.sounds) << (c.accepted ? "accepted" : "refused");
  }
}

}  // namespace
}  // namespace sb
