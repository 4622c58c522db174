/*
 * Drives perform_console_command and perform_command on a recording platform. In the first half,
 * queued keystrokes go in, and the returned flag, the clock fields, the sounds and the leftover
 * keys are compared with the row. In the second half, an apply step and a change step write their
 * names into the same log as the sounds and locks, so one list shows the order of them all. Both
 * halves also expect an empty lock_misuse.
 */
#include "console/console_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_platform.h"
#include "sound_lines.h"

namespace sb {
namespace {

using Lines = std::vector<std::string>;

// An edition's clock fields, before and after one command.
struct Fields {
  int16_t minutes, seconds, attack_seconds;
  uint8_t running, clock_mode;
  // The defaulted comparison covers all five fields, so a store into a wrong field fails the row.
  friend bool operator==(const Fields&, const Fields&) = default;
};

struct ConsoleCommandCase {
  const char* what;
  Command command;
  // When false, the command gets a null pointer in place of the attack seconds, and EnterAttack is
  // then declined without a sound or a store.
  bool has_attack_clock;
  std::string typed;
  // A false result goes with unchanged fields and no sound, as the StartStop and HomePlusOne rows
  // expect.
  bool performed;
  Fields after;  // from {20, 0, 30, 0, 0}
  Lines sounds;
};

void PrintTo(const ConsoleCommandCase& row, std::ostream* out) { *out << row.what; }

// A two-digit entry sounds two short beeps and a long one. The rows queue the two digits alone, so
// the entry ends at the second digit without a further key.
const Lines entry_beeps =
    testing::joined({testing::short_beep, testing::short_beep, testing::long_beep});

class ConsoleCommand : public ::testing::TestWithParam<ConsoleCommandCase> {};

TEST_P(ConsoleCommand, WritesOnlyItsOwnField) {
  const ConsoleCommandCase& c = GetParam();
  testing::RecordingPlatform platform;
  platform.queue_text(c.typed);
  Fields fields{20, 0, 30, 0, 0};
  uint8_t last_key = 0;
  // The targets refer back into fields, which is how the later comparison sees the stores.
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
        ConsoleCommandCase{
            "minutes", Command::EnterMinutes, false, "29", true, {29, 0, 30, 0, 0}, entry_beeps},
        ConsoleCommandCase{
            "seconds", Command::EnterSeconds, true, "59", true, {20, 59, 30, 0, 0}, entry_beeps},
        ConsoleCommandCase{
            "attack", Command::EnterAttack, true, "39", true, {20, 0, 39, 0, 0}, entry_beeps},
        ConsoleCommandCase{"attack_without_an_attack_clock",
                           Command::EnterAttack,
                           false,
                           "",
                           false,
                           {20, 0, 30, 0, 0},
                           {}},
        ConsoleCommandCase{"clock_mode_while_stopped",
                           Command::ToggleClockMode,
                           false,
                           "",
                           true,
                           {20, 0, 30, 0, 1},
                           testing::long_beep},
        ConsoleCommandCase{"start_stop_is_the_editions",
                           Command::StartStop,
                           true,
                           "",
                           false,
                           {20, 0, 30, 0, 0},
                           {}},
        ConsoleCommandCase{"points_are_the_editions",
                           Command::HomePlusOne,
                           false,
                           "",
                           false,
                           {20, 0, 30, 0, 0},
                           {}}),
    [](const ::testing::TestParamInfo<ConsoleCommandCase>& param_info) {
      // googletest makes this string part of the test name, which must be unique in the suite and
      // hold just letters, digits and underscores; a space in what would break the registration.
      return std::string(param_info.param.what);
    });

// The answers the operator hears, with the lock around the tests and stores from the key loop
// and none inside the tick.
struct AnswerCase {
  const char* what;
  CommandAnswer answer;
  CommandContext context;
  Lines sounds_and_locks;
};

void PrintTo(const AnswerCase& row, std::ostream* out) { *out << row.what; }

class CommandAnswers : public ::testing::TestWithParam<AnswerCase> {};

// apply runs first, and the answer it returns picks the sound and decides whether change runs: it
// does for beep_before_change and not for the other three answers. In the key loop the beep falls
// between two separate lock pairs, so its waits do not hold the lock. The change step needs a lock
// of its own there because the first one has been released.
TEST_P(CommandAnswers, SoundAfterTheStoresAndChangeAfterTheBeep) {
  const AnswerCase& c = GetParam();
  testing::RecordingPlatform platform;
  Lines steps;
  perform_command(
      platform, c.context,
      [&] {
        platform.log.push_back("apply");
        return c.answer;
      },
      [&] { platform.log.push_back("change"); });
  EXPECT_EQ(platform.lines_of({"spk", "wait", "lock", "unlock", "apply", "change"}),
            c.sounds_and_locks);
  EXPECT_TRUE(platform.lock_misuse.empty());
}

const Lines locked_apply = {"lock", "apply", "unlock"};
const Lines locked_change = {"lock", "change", "unlock"};

INSTANTIATE_TEST_SUITE_P(
    Answers, CommandAnswers,
    ::testing::Values(
        AnswerCase{"silent", CommandAnswer::silent, CommandContext::key_loop, locked_apply},
        AnswerCase{"short_beep", CommandAnswer::short_beep, CommandContext::key_loop,
                   testing::joined({locked_apply, testing::short_beep})},
        AnswerCase{"refused_start", CommandAnswer::refused_start, CommandContext::key_loop,
                   testing::joined({locked_apply, testing::long_beep, testing::short_beep})},
        AnswerCase{"beep_before_change", CommandAnswer::beep_before_change,
                   CommandContext::key_loop,
                   testing::joined({locked_apply, testing::short_beep, locked_change})},
        AnswerCase{"refused_start_inside_the_tick", CommandAnswer::refused_start,
                   CommandContext::inside_tick,
                   testing::joined({{"apply"}, testing::long_beep, testing::short_beep})},
        AnswerCase{"beep_before_change_inside_the_tick", CommandAnswer::beep_before_change,
                   CommandContext::inside_tick,
                   testing::joined({{"apply"}, testing::short_beep, {"change"}})}),
    [](const ::testing::TestParamInfo<AnswerCase>& param_info) {
      return std::string(param_info.param.what);
    });

}  // namespace
}  // namespace sb
