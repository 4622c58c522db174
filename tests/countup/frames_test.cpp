/*
 * Composes display frames from a match record, sends them over a recording platform and checks the
 * bytes that were shifted out. A small bench repeats the tick's steps, so the tests see the slots
 * as the board would, along with the horn count and horn line left behind. The cases cover the
 * match frame, the horn slot in front of it, the horn line bit inside the raw writes, and the
 * time-of-day frame that replaces the match frame when clock_mode is set.
 */
#include <gtest/gtest.h>

#include <vector>

#include "countup/countup_edition.h"
#include "countup/countup_frame.h"
#include "countup/countup_program.h"
#include "recording_platform.h"
#include "segments.h"

namespace sb {
namespace {

using testing::blank;
using testing::digit;
using testing::point;
using Bytes = std::vector<uint8_t>;

// One edition's board link over the recording platform, with the match record at its start
// values. A frame goes out as the tick sends it: composed, the horn slot counted on the match
// frame, the slots sent.
struct FrameBench {
  explicit FrameBench(const CountupEdition& frame_edition) : edition(frame_edition) {
    records.bind(edition, platform);
    records.store_start_values();
  }
  Bytes frame(bool blink) {
    // Without this the bytes of an earlier frame on the same bench would come out in front of the
    // new ones.
    platform.data_writes.clear();
    const Frame composed = compose_countup_frame(records.state, edition, blink);
    // Counting comes after composing, so the frame shows the count as it stood: with 1 tick left
    // the slot is still lit and the record then holds 0. A time-of-day frame skips this step,
    // which makes the horn wait.
    if (records.state.clock_mode == 0) count_horn_slot(records.state, edition);
    send_frame_slots(records.link, composed);
    return testing::shifted_bytes(platform.data_writes);
  }
  Bytes match_frame(bool blink) { return frame(blink); }
  // The clock mode stays at 1 afterwards, so any later frame from this bench is a time-of-day
  // frame too, even through match_frame.
  Bytes time_of_day_frame(const WallTime& time) {
    records.state.clock_mode = 1;
    records.state.wall_time = time;
    return frame(false);
  }
  // A reference, so the edition has to outlive the bench; the tests pass the global edition
  // objects.
  const CountupEdition& edition;
  testing::RecordingPlatform platform;
  CountupProgram records;
};

struct MatchSetting {
  int16_t minutes, seconds, period;
  uint8_t home, guest, home_fouls, guest_fouls, running;
};

struct MatchCase {
  const char* what;
  MatchSetting fields;
  bool blink;
  Bytes clock_and_scores;  // the eleven slots after the horn slot
};

void PrintTo(const MatchCase& row, std::ostream* out) { *out << row.what; }

class MatchFrame : public ::testing::TestWithParam<MatchCase> {};

// The same eleven slots on every edition; the 12-position editions send the horn slot first.
TEST_P(MatchFrame, SlotsInOrderOnEveryEdition) {
  const MatchCase& c = GetParam();
  for (const CountupEdition* edition :
       {&countup_console_edition, &countup_horn_console_edition, &countup_11_console_edition}) {
    // A new bench for each edition keeps one edition's record from reaching the next.
    FrameBench bench(*edition);
    CountupState& state = bench.records.state;
    state.minutes = c.fields.minutes;
    state.seconds = c.fields.seconds;
    state.period = c.fields.period;
    state.home_score = c.fields.home;
    state.guest_score = c.fields.guest;
    state.home_fouls = c.fields.home_fouls;
    state.guest_fouls = c.fields.guest_fouls;
    state.running = c.fields.running;
    Bytes expected = c.clock_and_scores;
    // The horn is silent at the start values, so the extra first slot of the longer frame is
    // blank.
    if (match_frame_length(*edition) == 12) expected.insert(expected.begin(), blank);
    EXPECT_EQ(bench.match_frame(c.blink), expected) << edition->name;
  }
}

// Each number goes out units first for the clock and tens first for the scores: 12:34 is sent as
// 4, 3, 2, 1, then come period, home, guest and the two fouls. Leading zeros of minutes and scores
// are blank. The dots carry the clock's state: on the seconds' units when stopped, on the minutes'
// tens when running, and on the seconds' tens in the blink phase. At 5:09 the running dot
// therefore stands on an otherwise blank position.
INSTANTIATE_TEST_SUITE_P(
    States, MatchFrame,
    ::testing::Values(MatchCase{"stopped_at_the_start",
                                {0, 0, 1, 0, 0, 0, 0, 0},
                                false,
                                {digit(0, true), digit(0), digit(0), blank, digit(1), blank,
                                 digit(0), blank, digit(0), digit(0), digit(0)}},
                      MatchCase{"running_in_the_blink_phase",
                                {12, 34, 2, 7, 42, 3, 6, 1},
                                true,
                                {digit(4), digit(3, true), digit(2), digit(1, true), digit(2),
                                 blank, digit(7), digit(4), digit(2), digit(3), digit(6)}},
                      MatchCase{"running_below_ten_minutes_dots_the_blank",
                                {5, 9, 1, 10, 99, 0, 0, 1},
                                false,
                                {digit(9), digit(0), digit(5), point, digit(1), digit(1), digit(0),
                                 digit(9), digit(9), digit(0), digit(0)}},
                      MatchCase{"stopped_at_the_limit",
                                {30, 0, 2, 98, 9, 6, 5, 0},
                                false,
                                {digit(0, true), digit(0), digit(0), digit(3), digit(2), digit(9),
                                 digit(8), blank, digit(9), digit(6), digit(5)}}),
    [](const ::testing::TestParamInfo<MatchCase>& param_info) {
      return std::string(param_info.param.what);
    });

struct HornCase {
  const char* what;
  const CountupEdition* edition;
  uint8_t horn_ticks;
  uint8_t horn_enabled;
  uint8_t horn_line_before;
  uint8_t slot;
  uint8_t horn_ticks_after;
  uint8_t horn_line_after;
};

void PrintTo(const HornCase& row, std::ostream* out) { *out << row.what; }

class HornSlot : public ::testing::TestWithParam<HornCase> {};

TEST_P(HornSlot, ShowsTheHornAndCountsItDown) {
  const HornCase& c = GetParam();
  FrameBench bench(*c.edition);
  CountupState& state = bench.records.state;
  state.horn_ticks = c.horn_ticks;
  state.horn_enabled = c.horn_enabled;
  state.horn_line = c.horn_line_before;
  const Bytes frame = bench.match_frame(false);
  // Stops here on a wrong length, since the next checks index into the frame.
  ASSERT_EQ(frame.size(), 12u);
  EXPECT_EQ(frame[0], c.slot);
  EXPECT_EQ(frame[1], digit(0, true)) << "the stopped clock's dot, whatever the horn does";
  EXPECT_EQ(state.horn_ticks, c.horn_ticks_after);
  EXPECT_EQ(state.horn_line, c.horn_line_after);
}

// The first edition lights the slot whatever horn_enabled says and leaves the line at 0. The horn
// edition raises the line to 8 while the count runs, even when disabled, and then shows a 0 in
// place of the full slot. A silent horn gives a blank slot and drops the line.
INSTANTIATE_TEST_SUITE_P(
    Editions, HornSlot,
    ::testing::Values(HornCase{"console_sounding", &countup_console_edition, 20, 0, 0, 0xFF, 19, 0},
                      HornCase{"console_last_tick", &countup_console_edition, 1, 0, 0, 0xFF, 0, 0},
                      HornCase{"console_silent", &countup_console_edition, 0, 0, 0, blank, 0, 0},
                      HornCase{"horn_enabled_sounding", &countup_horn_console_edition, 40, 1, 0,
                               0xFF, 39, 8},
                      HornCase{"horn_disabled_sounding", &countup_horn_console_edition, 40, 0, 0,
                               digit(0), 39, 8},
                      HornCase{"horn_silent_drops_the_line", &countup_horn_console_edition, 0, 1, 8,
                               blank, 0, 0}),
    [](const ::testing::TestParamInfo<HornCase>& param_info) {
      return std::string(param_info.param.what);
    });

// One tick of horn is enough to see both edges. In the first frame the line rises, so the horn
// slot's 16 writes still carry 0 and the others 8; in the second the horn is silent, so the first
// 16 carry 8 and the others 0.
TEST(HornLine, TheHornSlotsOwnWritesCarryThePreviousValue) {
  FrameBench bench(countup_horn_console_edition);
  CountupState& state = bench.records.state;
  state.horn_ticks = 1;
  state.horn_line = 0;
  for (int expected_before : {0, 8}) {
    bench.match_frame(false);
    const Bytes& writes = bench.platform.data_writes;
    // Each of the 12 slots takes 16 data writes, which is why indexes below 16 belong to the horn
    // slot.
    ASSERT_EQ(writes.size(), 16u * 12u);
    for (size_t index = 0; index < writes.size(); ++index) {
      const int expected = index < 16 ? expected_before : state.horn_line;
      EXPECT_EQ(writes[index] & 0x08, expected) << "write " << index;
    }
  }
  EXPECT_EQ(state.horn_line, 0) << "the second frame found the horn silent";
}

struct TimeOfDaySlotsCase {
  WallTime time;
  Bytes slots;
};

void PrintTo(const TimeOfDaySlotsCase& row, std::ostream* out) {
  *out << row.time.hour << ":" << row.time.minute;
}

class TimeOfDayFrame : public ::testing::TestWithParam<TimeOfDaySlotsCase> {};

TEST_P(TimeOfDayFrame, TwelveSlotsOnEveryEdition) {
  for (const CountupEdition* edition :
       {&countup_console_edition, &countup_horn_console_edition, &countup_11_console_edition}) {
    FrameBench bench(*edition);
    // Nonzero values, so that a frame which counted the horn down or dropped its line would be
    // noticed.
    bench.records.state.horn_ticks = 5;
    bench.records.state.horn_line = 8;
    EXPECT_EQ(bench.time_of_day_frame(GetParam().time), GetParam().slots) << edition->name;
    EXPECT_EQ(bench.records.state.horn_ticks, 5) << "the horn count waits";
    EXPECT_EQ(bench.records.state.horn_line, 8);
  }
}

// After a blank come the minutes, units first with a dot on the tens, then the hours: 14:30 is
// sent as 0, 3 with the dot, 4, 1. A zero in the hours' tens is blank, but midnight keeps the 0 in
// its units. Seconds and hundredths are not shown, as 0:00:59 looks like plain midnight. The frame
// has 12 slots even on the edition whose match frame has 11.
INSTANTIATE_TEST_SUITE_P(
    Times, TimeOfDayFrame,
    ::testing::Values(TimeOfDaySlotsCase{{9, 5, 7, 3},
                                         {blank, digit(5), digit(0, true), digit(9), blank, blank,
                                          blank, blank, blank, blank, blank, blank}},
                      TimeOfDaySlotsCase{{14, 30, 0, 0},
                                         {blank, digit(0), digit(3, true), digit(4), digit(1),
                                          blank, blank, blank, blank, blank, blank, blank}},
                      TimeOfDaySlotsCase{{0, 0, 59, 99},
                                         {blank, digit(0), digit(0, true), digit(0), blank, blank,
                                          blank, blank, blank, blank, blank, blank}}));

}  // namespace
}  // namespace sb
