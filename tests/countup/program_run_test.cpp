// Whole count-up programs on the simulated platform and the virtual board.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_platform.h"
#include "segments.h"
#include "sim_run.h"
#include "sound_lines.h"
#include "started_run.h"

namespace sb {
namespace {

using testing::blank;
using testing::digit;
using testing::point;
using testing::screen_text;
using testing::SimRun;
using Lines = std::vector<std::string>;

// The score reaches 7 in one burst of keys, and the eighth press falls between two ticks. The last
// tick then has to carry it from the record to both the board and the panel. An 8 leaves the tens
// position blank rather than showing a zero.
TEST(RoadOfOneKeyPress, F1WithTheHomePointsAt7) {
  SimRun run("countup-console", started_run + "key F1 F1 F1 F1 F1 F1 F1\ntick\nkey F1\ntick\n");
  run.expect_clean();
  EXPECT_EQ(run.field("home_score"), 8);
  EXPECT_EQ(run.board().displayed(7), blank) << "home tens";
  EXPECT_EQ(run.board().displayed(8), digit(8)) << "home units";
  // Panel numbers are right-aligned in three columns, so the expected text keeps its two leading
  // spaces.
  EXPECT_EQ(screen_text(run.screen(), 19, 12, 3), "  8");
}

// One row per edition. The notice flag matters just for the second run of the test, after the
// start and the "k" key; the first run expects that area blank in all three editions.
struct StartScreenCase {
  const char* program;
  const char* version;
  bool has_notice;
};

// googletest finds PrintTo by argument-dependent lookup and uses it to print the parameter in
// failure messages, so the function has to stay in the namespace of its type.
void PrintTo(const StartScreenCase& row, std::ostream* out) { *out << row.program; }

class StartScreen : public ::testing::TestWithParam<StartScreenCase> {};

// Two runs per edition: the first looks at the stopped screen after a single tick, the second at
// the same places once the clock runs and a later time of day has been set.
TEST_P(StartScreen, MaskBannerDateTimeAndColours) {
  const StartScreenCase& c = GetParam();
  SimRun run(c.program, started_run + "tick\n");
  run.expect_clean();
  const TextScreen& screen = run.screen();
  // The padding compares the rest of the 79 columns as spaces, so stray text behind the banner
  // fails too. The banner must not exceed 79 characters, because the unsigned subtraction would
  // wrap around.
  const std::string banner = std::string(" KVARDEL , PC V") + c.version;
  EXPECT_EQ(screen_text(screen, 1, 25, 79), banner + std::string(79 - banner.size(), ' '));
  // 0xA0 is the accented a of the DOS code pages. The hex escape ends at the "t", which is no hex
  // digit; a following letter from a to f would be swallowed into the escape.
  EXPECT_EQ(screen_text(screen, 1, 1, 28), " D\xA0tum: 1999.3.7 -> Vasarnap");
  // The time fields are padded with spaces to two places, not with zeros: 9:05:07.03 reads " 9: 5;
  // 7/ 3".
  EXPECT_EQ(screen_text(screen, 62, 1, 19), "Ido ->  9: 5; 7/ 3 ");
  EXPECT_EQ(screen_text(screen, 38, 14, 6), " Hatar");
  EXPECT_EQ(screen_text(screen, 36, 5, 11), "\xBA  0 :  0 \xBA");
  EXPECT_EQ(screen_text(screen, 41, 12, 1), "1");
  EXPECT_EQ(screen_text(screen, 30, 23, 23), "F4       Fault       F8");
  EXPECT_EQ(screen.cell(1, 25).attribute, 0x70);
  EXPECT_EQ(screen.cell(62, 1).attribute, 0x01);
  EXPECT_EQ(screen.cell(36, 4).attribute, 0x0F);
  // Stopped, the left marker (column 19) is dashes and the right one (column 58) red blocks. The
  // second run expects them swapped, with green blocks on the left.
  EXPECT_EQ(screen_text(screen, 19, 5, 3), "---");
  EXPECT_EQ(screen_text(screen, 58, 5, 3), "\xDB\xDB\xDB");
  EXPECT_EQ(screen.cell(58, 5).attribute, 0x04);
  EXPECT_EQ(screen.cell(19, 5).attribute, 0x0F);
  EXPECT_EQ(screen_text(screen, 58, 22, 16), std::string(16, ' '));
  // Text is written down to row 25, the bottom of the screen; a count above 0 would mean that such
  // a write had pushed the whole picture up a line.
  EXPECT_EQ(screen.scroll_count(), 0u);

  // Space starts the clock, and "k" comes after the tick that sets the time, so the last tick
  // draws the effect of both. The time 23:59:59.99 fills both places of every field.
  SimRun later(c.program, started_run + "key space\ntick 23:59:59.99\nkey k\ntick\n");
  later.expect_clean();
  EXPECT_EQ(screen_text(later.screen(), 68, 1, 13), " 23:59;59/99 ");
  EXPECT_EQ(later.screen().cell(19, 5).attribute, 0x02) << "running: green blocks";
  EXPECT_EQ(screen_text(later.screen(), 58, 5, 3), "---");
  // The notice is exactly 16 characters, the width that is compared. The edition without it must
  // still show spaces here, although the same keys were sent.
  EXPECT_EQ(screen_text(later.screen(), 58, 22, 16),
            c.has_notice ? "Rava Zirazez !!!" : std::string(16, ' '));
  EXPECT_EQ(later.screen().scroll_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Editions, StartScreen,
                         ::testing::Values(StartScreenCase{"countup-console", "2.0", false},
                                           StartScreenCase{"countup-horn-console", "2.2", true},
                                           StartScreenCase{"countup-11-console", "2.2", true}),
                         testing::ByProgram());

// The length of the expected text also sets how many columns are compared, so leading spaces in it
// count: "  3" checks three cells.
struct PanelCase {
  const char* program;
  const char* keys;  // key events after the dropped first key, each followed by a tick
  int column, row;
  std::string text;
};

void PrintTo(const PanelCase& row, std::ostream* out) { *out << row.program; }

class CountupPanel : public ::testing::TestWithParam<PanelCase> {};

// Each field of the record at its place in the panel, as the next tick writes it.
TEST_P(CountupPanel, MirrorsTheRecordOnTheNextTick) {
  const PanelCase& c = GetParam();
  SimRun run(c.program, started_run + "key " + c.keys + "\ntick\n");
  run.expect_clean();
  EXPECT_EQ(screen_text(run.screen(), c.column, c.row, static_cast<int>(c.text.size())), c.text);
}

// F3 at a score of 0 wraps round to 99. The limit in row 16 differs by edition: "a" shows 30 on
// countup-console and 20 on countup-horn-console, the limits at which their clocks stop in the
// tests below. "h" gives the other value, 20 on countup-console.
INSTANTIATE_TEST_SUITE_P(Fields, CountupPanel,
                         ::testing::Values(PanelCase{"countup-console", "p 1 2", 38, 5, "12 :  0"},
                                           PanelCase{"countup-horn-console", "m 0 5", 38, 5,
                                                     " 0 :  5"},
                                           PanelCase{"countup-console", "F5 F6", 58, 12, "  3"},
                                           PanelCase{"countup-11-console", "F3", 19, 12, " 99"},
                                           PanelCase{"countup-console", "F4", 20, 16, "1"},
                                           PanelCase{"countup-horn-console", "F8 F8", 59, 16, "2"},
                                           PanelCase{"countup-11-console", "F4 F8 F8", 20, 16, "1"},
                                           PanelCase{"countup-console", "f", 41, 12, "2"},
                                           PanelCase{"countup-console", "a", 41, 16, "30"},
                                           PanelCase{"countup-console", "h", 41, 16, "20"},
                                           PanelCase{"countup-horn-console", "a", 41, 16, "20"},
                                           PanelCase{"countup-11-console", "h", 41, 16, "30"}),
                         testing::ByProgram());

struct FirstStartCase {
  const char* program;
  // Counted from 1, as displayed() does, while the board dumps are indexed from 0. Three positions
  // further on are the minutes tens: 2 + 3 = 5 on the longer boards, 1 + 3 = 4 on the 11-position
  // one.
  int seconds_units_position;
};

void PrintTo(const FirstStartCase& row, std::ostream* out) { *out << row.program; }

class FirstStart : public ::testing::TestWithParam<FirstStartCase> {};

// The first running tick after the program start brings a whole second at once, not the length of
// a tick. Other tests here build on this when they set the clock a second or two below a limit.
TEST_P(FirstStart, ShowsOneSecondAfterTheFirstRunningTick) {
  SimRun run(GetParam().program, started_run + "tick\nkey space\ntick\n");
  run.expect_clean();
  EXPECT_EQ(screen_text(run.screen(), 36, 5, 11), "\xBA  0 :  1 \xBA");
  EXPECT_EQ(run.board().displayed(GetParam().seconds_units_position), digit(1));
  EXPECT_EQ(run.board().displayed(GetParam().seconds_units_position + 3), point)
      << "minutes tens: blank with the running dot";
}

INSTANTIATE_TEST_SUITE_P(Editions, FirstStart,
                         ::testing::Values(FirstStartCase{"countup-console", 2},
                                           FirstStartCase{"countup-horn-console", 2},
                                           FirstStartCase{"countup-11-console", 1}),
                         testing::ByProgram());

// The 30 hundredths kept from half 1 are the starting point: 6 ticks give 30 + 60 = 90 and no
// second, 7 give exactly 100, which is 1 second and 0 left, and 8 leave 10.
struct CarryCase {
  int running_ticks;  // ticks of 10 hundredths after the restart in half 2
  int seconds;
  int hundredths;
};

void PrintTo(const CarryCase& row, std::ostream* out) { *out << row.running_ticks << " ticks"; }

class Accumulator : public ::testing::TestWithParam<CarryCase> {};

// 0:01 and 30 hundredths, stopped, set back to 0:00, half 2, started again: the 30 hundredths
// still count towards the next second.
TEST_P(Accumulator, CarriesAcrossStopsTimeEntriesAndNextPeriod) {
  const CarryCase& c = GetParam();
  // The order of the script matters. The two ticks after the stop must add nothing, and the time
  // has to be back at 0:00 before "f", since the next period is refused at any other time tried
  // here. After the restart the first tick adds just its 10 hundredths.
  SimRun run("countup-console", started_run +
                                    "tick\nkey space\ntick\nticks 3 10\nkey space\nticks 2 10\n"
                                    "key p 0 0\nkey m 0 0\nkey f\nkey space\nticks " +
                                    std::to_string(c.running_ticks) + " 10\n");
  run.expect_clean();
  EXPECT_EQ(run.field("period"), 2);
  EXPECT_EQ(run.field("seconds"), c.seconds);
  EXPECT_EQ(run.field("hundredths"), c.hundredths);
}

INSTANTIATE_TEST_SUITE_P(Restart, Accumulator,
                         ::testing::Values(CarryCase{1, 0, 40}, CarryCase{6, 0, 90},
                                           CarryCase{7, 1, 0}, CarryCase{8, 1, 10}));

// Enter starts the horn count and "i" switches to the time of day before any tick has run, so the
// first two ticks pass with the count pending and the horn slot blank.
TEST(HornCount, WaitsWhileTheBoardShowsTheTimeOfDay) {
  SimRun run("countup-console",
             started_run + "key enter\nkey i\ntick\ntick\ndump board\nkey i\ntick\ndump board\n");
  run.expect_clean();
  const auto dumps = run.board_dumps();
  ASSERT_EQ(dumps.size(), 2u);
  // The digits run from the units upwards: 5, 0 with the dot, 9, and a blank for the leading zero
  // of 09:05.
  EXPECT_EQ(dumps[0], (std::vector<uint8_t>{blank, digit(5), digit(0, true), digit(9), blank, blank,
                                            blank, blank, blank, blank, blank, blank}));
  EXPECT_EQ(dumps[1][0], 0xFF) << "the horn sounds again with the match display";
  // One tick of the match display has been taken off a count of 20. Had the two ticks under the
  // time of day counted as well, 17 would be left.
  EXPECT_EQ(run.field("horn_ticks"), 19);
}

// The minutes are typed as two digits, tens first, so "2 9" is 29 and the limit is 30.
struct UnseenClockCase {
  const char* program;
  const char* minutes_keys;  // one minute below the edition's limit
  int horn_ticks_after;      // the limit's count less the one tick of the match display
};

void PrintTo(const UnseenClockCase& row, std::ostream* out) { *out << row.program; }

class ClockInTheTimeOfDay : public ::testing::TestWithParam<UnseenClockCase> {};

// Started while the board shows the time of day, the clock runs on unseen and stops at the limit;
// the horn count waits there and is counted down only once the match display is back.
TEST_P(ClockInTheTimeOfDay, RunsUnseenAndItsHornWaitsForTheMatchDisplay) {
  const UnseenClockCase& c = GetParam();
  // From 29:58 the first running tick gives 29:59, where the first dump is taken. Of the 25 ticks
  // of 5 hundredths, the 20th completes the second and stops the clock at 30:00; the other five
  // would shrink the horn count if it were not waiting. The single tick after the second "i" takes
  // it from 100 to 99, or from 40 to 39 on the horn edition.
  SimRun run(c.program, started_run + "key p " + c.minutes_keys +
                            "\nkey m 5 8\nkey i\nkey space\ntick\ndump board\nticks 25 5\n"
                            "dump board\nkey i\ntick\ndump board\n");
  run.expect_clean();
  const auto dumps = run.board_dumps();
  ASSERT_EQ(dumps.size(), 3u);
  const std::vector<uint8_t> time_of_day{blank, digit(5), digit(0, true), digit(9), blank, blank,
                                         blank, blank,    blank,          blank,    blank, blank};
  EXPECT_EQ(dumps[0], time_of_day) << "running";
  EXPECT_EQ(dumps[1], time_of_day) << "stopped at the limit";
  EXPECT_EQ(dumps[2][0], 0xFF) << "the horn sounds with the match display";
  EXPECT_EQ(run.field("running"), 0);
  EXPECT_EQ(run.field("seconds"), 0);
  EXPECT_EQ(run.field("horn_ticks"), c.horn_ticks_after);
}

INSTANTIATE_TEST_SUITE_P(Editions, ClockInTheTimeOfDay,
                         ::testing::Values(UnseenClockCase{"countup-console", "2 9", 99},
                                           UnseenClockCase{"countup-horn-console", "1 9", 39}),
                         testing::ByProgram());

// The tick that reaches the limit already uses up one of the 40 counts, and the 39 that follow
// bring it to 0. The run ends there, with the line still as the last counted tick left it.
TEST(HornCount, TheDisabledHornStillRunsItsCountWithTheLine) {
  // 19:59 running with the horn disabled: the first running tick reaches the limit.
  SimRun run(
      "countup-horn-console",
      started_run + "key k\nkey p 1 9\nkey m 5 9\nkey space\ntick\ndump board\nticks 39 5\n");
  run.expect_clean();
  EXPECT_EQ(run.field("running"), 0);
  EXPECT_EQ(run.field("minutes"), 20);
  EXPECT_EQ(run.field("horn_ticks"), 0);
  EXPECT_EQ(run.field("horn_line"), 8) << "set by the last sounding tick";
  // With the horn disabled the slot shows its plain digit, although the count and the line go on
  // as usual.
  EXPECT_EQ(run.board_dumps().at(0).at(0), digit(0)) << "glyph 0 without the dot";
  for (int tick = 1; tick <= 40; ++tick) {
    const auto bytes = testing::data_bytes(run.tick_lines(tick));
    // back() on an empty vector is undefined, so a tick without data writes has to end the test
    // here.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back() & 0x08, 0x08) << "tick " << tick << " ends with the horn line high";
  }
}

struct TimeOfDayCase {
  const char* program;
  const char* time;
  std::vector<uint8_t> board;
  size_t writes;  // data-port writes of the tick: the frame, its latch steps, the keypad scan
};

void PrintTo(const TimeOfDayCase& row, std::ostream* out) { *out << row.program; }

class TimeOfDayBoard : public ::testing::TestWithParam<TimeOfDayCase> {};

// Twelve slots on every board: on the 11-position board the leading blank is pushed past the far
// end and the clock digits land on the positions of the match clock.
TEST_P(TimeOfDayBoard, ShowsTheClockDigitsOnThePositionsOfTheMatchClock) {
  const TimeOfDayCase& c = GetParam();
  // The time given to the tick is the one its frame shows, so the board is dumped straight after
  // it.
  SimRun run(c.program, started_run + "key i\ntick " + c.time + "\ndump board\n");
  run.expect_clean();
  ASSERT_EQ(run.board_dumps().size(), 1u);
  EXPECT_EQ(run.board_dumps()[0], c.board);
  // Each slot takes 16 writes. With the keypad scan that makes 2 + 192 + 18 = 212; the 11-position
  // edition has no scan and comes to 3 + 192 = 195, one slot more than its match display.
  EXPECT_EQ(testing::data_bytes(run.tick_lines(1)).size(), c.writes);
}

std::vector<uint8_t> blanks(size_t count) { return std::vector<uint8_t>(count, blank); }

// The first list is taken by value, so it can be extended and returned without touching the
// caller's. The rows use it to fill up with blanks to the length of the board: 5 + 7 = 12 or 4 + 7
// = 11.
std::vector<uint8_t> then(std::vector<uint8_t> first, const std::vector<uint8_t>& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

// 09:05 covers the suppressed leading zero, 14:30 a clock with all four digits lit. The
// 11-position rows are the same pictures without the first blank.
INSTANTIATE_TEST_SUITE_P(
    Editions, TimeOfDayBoard,
    ::testing::Values(
        TimeOfDayCase{"countup-console", "09:05:07.03",
                      then({blank, digit(5), digit(0, true), digit(9), blank}, blanks(7)),
                      2 + 12 * 16 + 18},
        TimeOfDayCase{"countup-horn-console", "14:30:00.00",
                      then({blank, digit(0), digit(3, true), digit(4), digit(1)}, blanks(7)),
                      2 + 12 * 16 + 18},
        TimeOfDayCase{"countup-11-console", "09:05:07.03",
                      then({digit(5), digit(0, true), digit(9), blank}, blanks(7)), 3 + 12 * 16},
        TimeOfDayCase{"countup-11-console", "14:30:00.00",
                      then({digit(0), digit(3, true), digit(4), digit(1)}, blanks(7)),
                      3 + 12 * 16}),
    testing::ByProgram());

// "x" inside a dialog is dropped; the program goes on until an "x" reaches the key loop.
TEST(Dialogs, XInsideADialogDoesNotEndTheProgram) {
  // The dialogs skip keys they cannot use and wait for the next: "x 2 x 5" gives 25 minutes, and
  // in "6 x 4 2" the 6 is dropped as well, as no tens digit of seconds, which leaves 42.
  SimRun run("countup-console", started_run + "key p x 2 x 5\ntick\nkey m 6 x 4 2\ntick\n");
  run.expect_clean();
  EXPECT_EQ(run.field("minutes"), 25);
  EXPECT_EQ(run.field("seconds"), 42);
  for (const std::string& line : run.trace_lines) EXPECT_NE(line, "exit 0");
  // The counterpart: here the second digit has closed the dialog, so the last "x" reaches the key
  // loop and the exit is the final line of the trace.
  SimRun ended("countup-console", started_run + "key p x 2 x 5\nkey x\n");
  ended.expect_clean();
  EXPECT_EQ(ended.trace_lines.back(), "exit 0");
}

// The keys are whole script lines, each with its own "key" and line end, because the test appends
// the final tick directly to them.
struct CountupBeepCase {
  const char* what;
  const char* program;
  std::string keys;  // key events after the dropped first key
  Lines sounds;
};

void PrintTo(const CountupBeepCase& row, std::ostream* out) { *out << row.what; }

using testing::joined;
using testing::long_beep;
using testing::short_beep;

class CommandBeeps : public ::testing::TestWithParam<CountupBeepCase> {};

// The sounds are collected over the whole run, so beeps made by earlier keys of a row, such as the
// digits typed into a dialog, belong in its expected list too.
TEST_P(CommandBeeps, AsSpeakerLinesInTheTrace) {
  const CountupBeepCase& c = GetParam();
  SimRun run(c.program, started_run + c.keys + "tick\n");
  run.expect_clean();
  EXPECT_EQ(run.sounds(), c.sounds);
}

// Refusals differ by command: "f" away from 0:00 answers with a long beep, while "i" during a
// running clock is silent, so that row holds just the short beep of the start.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandBeeps,
    ::testing::Values(
        CountupBeepCase{"start", "countup-console", "key space\n", short_beep},
        CountupBeepCase{"refused_start_at_the_limit", "countup-console", "key p 3 0\nkey space\n",
                        joined({short_beep, short_beep, long_beep, long_beep, short_beep})},
        CountupBeepCase{"next_period_at_zero", "countup-horn-console", "key f\n", short_beep},
        CountupBeepCase{"next_period_refused", "countup-horn-console", "key m 1 2\nkey f\n",
                        joined({short_beep, short_beep, long_beep})},
        CountupBeepCase{"limit", "countup-11-console", "key h\n", short_beep},
        CountupBeepCase{"clock_mode", "countup-11-console", "key i\n", long_beep},
        CountupBeepCase{"clock_mode_refused_while_running", "countup-11-console",
                        "key space\nkey i\n", short_beep},
        CountupBeepCase{"silent_commands",
                        "countup-horn-console",
                        "key k\nkey enter\nkey F1 F2 F3 F4 F5 F6 F7 F8\n",
                        {}},
        CountupBeepCase{"upper_case_and_unbound_keys",
                        "countup-horn-console",
                        "key P M F H K I t\nkey left right 0 0x44\n",
                        {}},
        CountupBeepCase{"enter_and_k_unbound", "countup-console", "key k\n", {}}),
    [](const ::testing::TestParamInfo<CountupBeepCase>& param_info) {
      // Test names must be unique within the suite and made of letters, digits and underscores.
      // Programs repeat among these rows, so the name comes from the description.
      return std::string(param_info.param.what);
    });

struct NoEffectCase {
  const char* what;
  const char* program;
  const char* keys;
};

void PrintTo(const NoEffectCase& row, std::ostream* out) { *out << row.what; }

class KeysWithoutEffect : public ::testing::TestWithParam<NoEffectCase> {};

// The run with the keys leaves the same trace and record as the run without them.
TEST_P(KeysWithoutEffect, LeaveTraceAndRecordAsTheyWere) {
  const NoEffectCase& c = GetParam();
  // The tail starts the clock and runs another tick after the keys, so a key that had quietly
  // changed the time, the display mode or the running state would show up in the later frames.
  const std::string after = "tick\nkey space\ntick\ndump board\ndump state\n";
  SimRun with(c.program, started_run + "key " + c.keys + "\n" + after);
  SimRun without(c.program, started_run + after);
  with.expect_clean();
  EXPECT_EQ(with.trace_lines, without.trace_lines);
}

// Commands are case-sensitive, and some exist in certain editions only, such as Enter and "k". In
// the last row 0 is the DOS prefix of an extended key; the codes after it are F9, F10 and F11.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeysWithoutEffect,
    ::testing::Values(NoEffectCase{"upper_case_console", "countup-console", "P M F H I S"},
                      NoEffectCase{"upper_case_horn", "countup-horn-console", "P M F H K I"},
                      NoEffectCase{"upper_case_eleven", "countup-11-console", "P M F H K I"},
                      NoEffectCase{"enter_on_eleven", "countup-11-console", "enter"},
                      NoEffectCase{"k_on_console", "countup-console", "k"},
                      NoEffectCase{"attack_keys", "countup-horn-console", "t left right"},
                      NoEffectCase{"keys_beyond_F8", "countup-console", "0 0x43 0 0x44 0 0x85"}),
    [](const ::testing::TestParamInfo<NoEffectCase>& param_info) {
      return std::string(param_info.param.what);
    });

}  // namespace
}  // namespace sb
