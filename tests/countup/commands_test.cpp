/*
 * Runs operator commands against a count-up program on a recording platform and compares the whole
 * match record, not just the field a command is about. Each case prepares a record, copies it,
 * applies the expected effect to the copy and then lets the program act on the original. Commands
 * come in by three routes: straight through perform_key_command, through dispatch_key with queued
 * keys for the time dialogs, and through perform with the inside_tick context for keypad events.
 * The first and last routes also compare the recorded sounds and lock sections, which show whether
 * a beep falls outside the lock and whether a lock is taken at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "countup/countup_commands.h"
#include "countup/countup_edition.h"
#include "countup/countup_inputs.h"
#include "countup/countup_program.h"
#include "editions.h"
#include "record_compare.h"
#include "recording_platform.h"
#include "sound_lines.h"

namespace sb {
namespace {

using Lines = std::vector<std::string>;
using Change = void (*)(CountupState&);

using testing::joined;
using testing::long_beep;
using testing::short_beep;

// One complete lock section. A refused command still shows it, because the state has to be read
// under the lock before the refusal is known.
const Lines locked{"lock", "unlock"};

// Setup and effect are plain function pointers, so the lambdas in the rows must not capture
// anything.
struct CountupCommandCase {
  const char* what;
  const CountupEdition* edition;
  Change setup;  // applied to the start values
  Command command;
  Change effect;  // applied to the state after setup: the expected result
  Lines log;      // lock sections and sounds, in order
};

void PrintTo(const CountupCommandCase& row, std::ostream* out) { *out << row.what; }

class KeyboardCommand : public ::testing::TestWithParam<CountupCommandCase> {};

TEST_P(KeyboardCommand, TestsStoresAndBeeps) {
  const CountupCommandCase& c = GetParam();
  testing::RecordingPlatform platform;
  CountupProgram countup;
  countup.bind(*c.edition, platform);
  countup.store_start_values();
  c.setup(countup.state);
  // Copied after setup, so that an effect needs to name only what the command changes. Any other
  // field that moves then fails the comparison.
  CountupState expected = countup.state;
  c.effect(expected);
  uint8_t last_key = 0;
  countup.perform_key_command(c.command, last_key);
  testing::expect_same_record(countup.state, expected);
  // The order counts here: a beep that sounded inside the lock would stand between "lock" and
  // "unlock" and fail, even with the right number of entries.
  EXPECT_EQ(platform.sounds_and_locks(), c.log);
  // The streamed message is evaluated only when the check fails, that is when the list has an
  // entry, so front() is not called on an empty list.
  EXPECT_TRUE(platform.lock_misuse.empty()) << platform.lock_misuse.front();
  EXPECT_EQ(platform.lock_depth, 0);
}

using namespace countup_editions;

// As a setup it keeps the edition's start values; as an effect it states that the command was
// refused and the record must stay as it was.
void nothing(CountupState&) {}

// A start is refused only at exactly the limit, with a long beep before the usual short one: 20:00
// is refused under a limit of 20, while 20:05, 25:00 and 20:00 under a limit of 30 all start. The
// limit changes between 20 and 30 only at 0:00, even with the clock running, and the clock mode
// changes only while stopped. A refusal of these last two is silent, which leaves just the lock
// section in the log.
INSTANTIATE_TEST_SUITE_P(
    ClockCommands, KeyboardCommand,
    ::testing::Values(
        CountupCommandCase{"start", plain, nothing, Command::StartStop,
                           [](CountupState& s) { s.running = 1; }, joined({locked, short_beep})},
        CountupCommandCase{"stop", plain,
                           [](CountupState& s) {
                             // The clock is put at 4 minutes so that a stop which also cleared the
                             // time would be noticed.
                             s.running = 1;
                             s.minutes = 4;
                           },
                           Command::StartStop, [](CountupState& s) { s.running = 0; },
                           joined({locked, short_beep})},
        CountupCommandCase{"start_refused_at_the_limit", horn,
                           [](CountupState& s) { s.minutes = 20; }, Command::StartStop, nothing,
                           joined({locked, long_beep, short_beep})},
        CountupCommandCase{"start_at_the_limit_with_seconds", horn,
                           [](CountupState& s) {
                             // With 5 seconds past the limit the start goes through, although the
                             // clock test for the same situation shows the next tick stopping the
                             // clock again. The command and the tick judge the limit differently:
                             // the command looks at the seconds too, the tick at the minutes
                             // alone.
                             s.minutes = 20;
                             s.seconds = 5;
                           },
                           Command::StartStop, [](CountupState& s) { s.running = 1; },
                           joined({locked, short_beep})},
        CountupCommandCase{"start_above_the_limit", horn, [](CountupState& s) { s.minutes = 25; },
                           Command::StartStop, [](CountupState& s) { s.running = 1; },
                           joined({locked, short_beep})},
        CountupCommandCase{"start_at_the_other_limit_value", plain,
                           [](CountupState& s) { s.minutes = 20; }, Command::StartStop,
                           [](CountupState& s) { s.running = 1; }, joined({locked, short_beep})},
        CountupCommandCase{"limit_30_to_20", plain, nothing, Command::ToggleLimit,
                           [](CountupState& s) { s.limit_minutes = 20; },
                           joined({locked, short_beep})},
        CountupCommandCase{"limit_20_to_30", eleven, nothing, Command::ToggleLimit,
                           [](CountupState& s) { s.limit_minutes = 30; },
                           joined({locked, short_beep})},
        CountupCommandCase{"limit_while_running_at_zero", horn,
                           [](CountupState& s) { s.running = 1; }, Command::ToggleLimit,
                           [](CountupState& s) { s.limit_minutes = 30; },
                           joined({locked, short_beep})},
        CountupCommandCase{"limit_refused_away_from_zero", horn,
                           [](CountupState& s) { s.seconds = 1; }, Command::ToggleLimit, nothing,
                           locked},
        CountupCommandCase{"limit_refused_at_whole_minutes", horn,
                           [](CountupState& s) { s.minutes = 1; }, Command::ToggleLimit, nothing,
                           locked},
        CountupCommandCase{"clock_mode_while_stopped", plain, nothing, Command::ToggleClockMode,
                           [](CountupState& s) { s.clock_mode = 1; }, joined({locked, long_beep})},
        CountupCommandCase{"clock_mode_back", plain, [](CountupState& s) { s.clock_mode = 1; },
                           Command::ToggleClockMode, [](CountupState& s) { s.clock_mode = 0; },
                           joined({locked, long_beep})},
        CountupCommandCase{"clock_mode_refused_while_running", plain,
                           [](CountupState& s) { s.running = 1; }, Command::ToggleClockMode,
                           nothing, locked}),
    [](const ::testing::TestParamInfo<CountupCommandCase>& param_info) {
      return std::string(param_info.param.what);
    });

// Gives every score and foul counter a different nonzero value, so a cleared or swapped field
// shows up. The hundredths and the horn count are set because a period change must leave them
// alone: no effect below touches them. Minutes and seconds stay at 0:00, which also shows that
// hundredths of 63 do not stop the clock from counting as zero.
void mid_match(CountupState& s) {
  s.home_score = 41;
  s.guest_score = 37;
  s.home_fouls = 4;
  s.guest_fouls = 5;
  s.hundredths = 63;
  s.horn_ticks = 9;
}

// NextPeriod is accepted at 0:00 or when the minutes equal the limit, whatever the seconds, and
// refused elsewhere. An accepted change logs a lock section, the short beep and a second lock
// section; a refused one logs a single section and no beep. The rows therefore fix both the
// decision and the release of the lock around the beep.
INSTANTIATE_TEST_SUITE_P(
    PeriodCommands, KeyboardCommand,
    ::testing::Values(CountupCommandCase{"first_half_at_zero_keeps_scores", plain, mid_match,
                                         Command::NextPeriod,
                                         [](CountupState& s) {
                                           // Going from period 1 to 2 clears the fouls alone; the
                                           // scores of 41 and 37 carry into the second half.
                                           s.period = 2;
                                           s.home_fouls = 0;
                                           s.guest_fouls = 0;
                                         },
                                         joined({locked, short_beep, locked})},
                      CountupCommandCase{"second_half_at_the_limit_clears_all", horn,
                                         [](CountupState& s) {
                                           mid_match(s);
                                           s.period = 2;
                                           s.minutes = 20;
                                         },
                                         Command::NextPeriod,
                                         [](CountupState& s) {
                                           // Period 2 is followed by period 1 again, which begins
                                           // a new match: here the scores go to zero along with
                                           // the fouls and the minutes.
                                           s.period = 1;
                                           s.minutes = 0;
                                           s.home_score = 0;
                                           s.guest_score = 0;
                                           s.home_fouls = 0;
                                           s.guest_fouls = 0;
                                         },
                                         joined({locked, short_beep, locked})},
                      CountupCommandCase{"at_the_limit_with_seconds_running", horn,
                                         [](CountupState& s) {
                                           mid_match(s);
                                           s.minutes = 20;
                                           s.seconds = 37;
                                           // The effect does not mention this field, so the clock
                                           // must still be running after the change, only from
                                           // 0:00 instead of 20:37.
                                           s.running = 1;
                                         },
                                         Command::NextPeriod,
                                         [](CountupState& s) {
                                           s.period = 2;
                                           s.minutes = 0;
                                           s.seconds = 0;
                                           s.home_fouls = 0;
                                           s.guest_fouls = 0;
                                         },
                                         joined({locked, short_beep, locked})},
                      CountupCommandCase{"at_zero_running_keeps_running", plain,
                                         [](CountupState& s) { s.running = 1; },
                                         Command::NextPeriod, [](CountupState& s) { s.period = 2; },
                                         joined({locked, short_beep, locked})},
                      CountupCommandCase{"refused_at_5_12", horn,
                                         [](CountupState& s) {
                                           // The time 5:12 is neither zero nor the limit, so the
                                           // nonzero scores and fouls set here must all survive
                                           // the refusal.
                                           mid_match(s);
                                           s.minutes = 5;
                                           s.seconds = 12;
                                         },
                                         Command::NextPeriod, nothing, locked},
                      CountupCommandCase{"refused_at_seconds_only", horn,
                                         [](CountupState& s) { s.seconds = 1; },
                                         Command::NextPeriod, nothing, locked}),
    [](const ::testing::TestParamInfo<CountupCommandCase>& param_info) {
      return std::string(param_info.param.what);
    });

// SoundHorn sets the count and does not add to it: a horn with 7 ticks left goes to 20, one with
// 39 left to 40. On the first edition the key's 20 ticks are shorter than the 100 its clock sets
// at the limit; on the horn edition both are 40. These commands take the lock but make no beep.
// The row that disables the horn from the start values also proves that it starts enabled there.
INSTANTIATE_TEST_SUITE_P(
    HornCommands, KeyboardCommand,
    ::testing::Values(
        CountupCommandCase{"sound_horn_short", plain, nothing, Command::SoundHorn,
                           [](CountupState& s) { s.horn_ticks = 20; }, locked},
        CountupCommandCase{"sound_horn_restarts_the_count", plain,
                           [](CountupState& s) { s.horn_ticks = 7; }, Command::SoundHorn,
                           [](CountupState& s) { s.horn_ticks = 20; }, locked},
        CountupCommandCase{"sound_horn_long", horn, [](CountupState& s) { s.horn_ticks = 39; },
                           Command::SoundHorn, [](CountupState& s) { s.horn_ticks = 40; }, locked},
        CountupCommandCase{"horn_disable", horn, nothing, Command::ToggleHornEnable,
                           [](CountupState& s) { s.horn_enabled = 0; }, locked},
        CountupCommandCase{"horn_enable", eleven, [](CountupState& s) { s.horn_enabled = 0; },
                           Command::ToggleHornEnable, [](CountupState& s) { s.horn_enabled = 1; },
                           locked}),
    [](const ::testing::TestParamInfo<CountupCommandCase>& param_info) {
      return std::string(param_info.param.what);
    });

// Scores stay within 0 to 99 and fouls within 0 to 6. Passing the top gives 0 and not the
// remainder: 97 + 2 is 99, but 98 + 2 and 99 + 2 both end at 0, where arithmetic modulo 100 would
// make the latter 1. Going below 0 wraps to 99. The same rules are sampled for both teams and on
// several editions, and none of these commands beeps.
INSTANTIATE_TEST_SUITE_P(
    ScoreCommands, KeyboardCommand,
    ::testing::Values(
        CountupCommandCase{"home_plus_one", plain, [](CountupState& s) { s.home_score = 7; },
                           Command::HomePlusOne, [](CountupState& s) { s.home_score = 8; }, locked},
        CountupCommandCase{"home_plus_one_at_99", plain, [](CountupState& s) { s.home_score = 99; },
                           Command::HomePlusOne, [](CountupState& s) { s.home_score = 0; }, locked},
        CountupCommandCase{"home_plus_two_at_97", plain, [](CountupState& s) { s.home_score = 97; },
                           Command::HomePlusTwo, [](CountupState& s) { s.home_score = 99; },
                           locked},
        CountupCommandCase{"home_plus_two_at_98", plain, [](CountupState& s) { s.home_score = 98; },
                           Command::HomePlusTwo, [](CountupState& s) { s.home_score = 0; }, locked},
        CountupCommandCase{"home_minus_one_at_0", plain, nothing, Command::HomeMinusOne,
                           [](CountupState& s) { s.home_score = 99; }, locked},
        CountupCommandCase{"home_foul_at_6", plain, [](CountupState& s) { s.home_fouls = 6; },
                           Command::HomeFoul, [](CountupState& s) { s.home_fouls = 0; }, locked},
        CountupCommandCase{"guest_plus_one_at_99", eleven,
                           [](CountupState& s) { s.guest_score = 99; }, Command::GuestPlusOne,
                           [](CountupState& s) { s.guest_score = 0; }, locked},
        CountupCommandCase{"guest_plus_two_at_99", eleven,
                           [](CountupState& s) { s.guest_score = 99; }, Command::GuestPlusTwo,
                           [](CountupState& s) { s.guest_score = 0; }, locked},
        CountupCommandCase{"guest_minus_one", horn, [](CountupState& s) { s.guest_score = 10; },
                           Command::GuestMinusOne, [](CountupState& s) { s.guest_score = 9; },
                           locked},
        CountupCommandCase{"guest_foul", horn, [](CountupState& s) { s.guest_fouls = 5; },
                           Command::GuestFoul, [](CountupState& s) { s.guest_fouls = 6; }, locked}),
    [](const ::testing::TestParamInfo<CountupCommandCase>& param_info) {
      return std::string(param_info.param.what);
    });

// The typed text holds only the keys meant for the dialog; the test puts the key that opens it in
// front. The effect names the one field the dialog may store.
struct CountupEntryCase {
  const char* what;
  Command command;
  std::string typed;
  Change effect;
};

void PrintTo(const CountupEntryCase& row, std::ostream* out) { *out << row.what; }

class TimeEntry : public ::testing::TestWithParam<CountupEntryCase> {};

TEST_P(TimeEntry, StoresTheDialogsValueAndLeavesTheRest) {
  const CountupEntryCase& c = GetParam();
  testing::RecordingPlatform platform;
  CountupProgram countup;
  countup.bind(countup_horn_console_edition, platform);
  countup.store_start_values();
  // A running clock at 12:34.56 makes every time field nonzero, so a dialog that stopped the clock
  // or cleared its neighbours would fail the comparison.
  countup.state.minutes = 12;
  countup.state.seconds = 34;
  countup.state.hundredths = 56;
  countup.state.running = 1;
  CountupState expected = countup.state;
  c.effect(expected);
  // The key bound to the dialog, then the keys typed into it.
  platform.queue_text((c.command == Command::EnterMinutes ? "p" : "m") + c.typed);
  uint8_t last_key = 0;
  // A single call handles the whole queue: it reads the opening key, and the dialog it starts
  // reads the typed keys until it has its value.
  countup.dispatch_key(last_key);
  testing::expect_same_record(countup.state, expected);
  // The dialog's keys replace the opening key as the last one seen. Each row must therefore end
  // with the key that completes the entry.
  EXPECT_EQ(last_key, static_cast<uint8_t>(c.typed.back()));
  EXPECT_TRUE(platform.lock_misuse.empty());
}

// Keys that cannot continue a valid value are dropped and the dialog goes on waiting. In "7x35P0"
// the 3 is taken as tens and the 0 as units, giving 30, while 7, x, 5 and P have no effect; in
// "659" the 6 is dropped and 59 remains. The minutes go up to 30 even on this edition, whose own
// limit starts at 20.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, TimeEntry,
    ::testing::Values(CountupEntryCase{"minutes_29", Command::EnterMinutes, "29",
                                       [](CountupState& s) { s.minutes = 29; }},
                      CountupEntryCase{"minutes_30_after_dropped_keys", Command::EnterMinutes,
                                       "7x35P0", [](CountupState& s) { s.minutes = 30; }},
                      CountupEntryCase{"seconds_59", Command::EnterSeconds, "659",
                                       [](CountupState& s) { s.seconds = 59; }},
                      CountupEntryCase{"seconds_0", Command::EnterSeconds, "00",
                                       [](CountupState& s) { s.seconds = 0; }}),
    [](const ::testing::TestParamInfo<CountupEntryCase>& param_info) {
      return std::string(param_info.param.what);
    });

// The event is a bit mask with one bit per key. An empty sound list also says that no lock was
// taken, since the recorder puts both into the same log.
struct KeypadEventCase {
  const char* what;
  Change setup;
  uint8_t event;
  Change effect;
  Lines sounds;
};

void PrintTo(const KeypadEventCase& row, std::ostream* out) { *out << row.what; }

class KeypadEvent : public ::testing::TestWithParam<KeypadEventCase> {};

// Inside the tick: no lock is taken, the beeps hold the tick.
TEST_P(KeypadEvent, ActsOnSingleBitEventsOnly) {
  const KeypadEventCase& c = GetParam();
  testing::RecordingPlatform platform;
  CountupProgram countup;
  countup.bind(countup_console_edition, platform);
  countup.store_start_values();
  c.setup(countup.state);
  CountupState expected = countup.state;
  c.effect(expected);
  // An event without a usable key gives none, and then nothing is performed at all, so the record
  // and the log must both stay untouched.
  const Command command = keypad_command(c.event);
  if (command != Command::none) countup.perform(command, CommandContext::inside_tick);
  testing::expect_same_record(countup.state, expected);
  EXPECT_EQ(platform.sounds_and_locks(), c.sounds);
}

// Every counter stands at its top value, so each wrapping row shows one counter going to 0 while
// the other three hold.
void full_scores(CountupState& s) {
  s.home_score = 99;
  s.guest_score = 99;
  s.home_fouls = 6;
  s.guest_fouls = 6;
}

// Bits 128 and 64 are the home point and foul, 32 and 16 the guest point and foul, and 2 starts or
// stops the clock; 1, 4 and 8 have no command. Two bits together do nothing, even when each has a
// command of its own: 144 is 128 + 16 and 192 is 128 + 64. A command bit joined by an unused one,
// as in 3 = 2 + 1, is ignored as well.
INSTANTIATE_TEST_SUITE_P(
    Events, KeypadEvent,
    ::testing::Values(
        KeypadEventCase{"start_stop", nothing, 2, [](CountupState& s) { s.running = 1; },
                        short_beep},
        KeypadEventCase{"start_stop_refused", [](CountupState& s) { s.minutes = 30; }, 2, nothing,
                        joined({long_beep, short_beep})},
        KeypadEventCase{"home_point", nothing, 128, [](CountupState& s) { s.home_score = 1; }, {}},
        KeypadEventCase{
            "home_point_wraps", full_scores, 128, [](CountupState& s) { s.home_score = 0; }, {}},
        KeypadEventCase{
            "home_foul_wraps", full_scores, 64, [](CountupState& s) { s.home_fouls = 0; }, {}},
        KeypadEventCase{
            "guest_point_wraps", full_scores, 32, [](CountupState& s) { s.guest_score = 0; }, {}},
        KeypadEventCase{"guest_foul", nothing, 16, [](CountupState& s) { s.guest_fouls = 1; }, {}},
        KeypadEventCase{"two_keys_at_once", nothing, 144, nothing, {}},
        KeypadEventCase{"two_keys_192", nothing, 192, nothing, {}},
        KeypadEventCase{"start_stop_with_another_key", nothing, 3, nothing, {}},
        KeypadEventCase{"no_event", nothing, 0, nothing, {}},
        KeypadEventCase{"bit_0", nothing, 1, nothing, {}},
        KeypadEventCase{"bit_2", nothing, 4, nothing, {}},
        KeypadEventCase{"bit_3", nothing, 8, nothing, {}}),
    [](const ::testing::TestParamInfo<KeypadEventCase>& param_info) {
      return std::string(param_info.param.what);
    });

}  // namespace
}  // namespace sb
