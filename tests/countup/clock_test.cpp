/*
 * Drives the count-up clock with a made-up sequence of wall clock hundredths and checks the record
 * it leaves. Each case loads a starting clock over an edition's start values, calls
 * advance_countup_clock once per listed reading and compares the final fields and the last blink
 * result. State carries over from one reading to the next within a case, so the order of the
 * readings matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "countup/countup_clock.h"
#include "countup/countup_edition.h"
#include "countup/countup_state.h"

namespace sb {
namespace {

// The clock runs and the horn is silent unless a row says otherwise: a row with five values leaves
// horn_ticks at 0.
struct ClockStart {
  int16_t minutes = 0;
  int16_t seconds = 0;
  int16_t hundredths = 0;
  int16_t prev_hundredths = 0;
  uint8_t running = 1;
  uint8_t horn_ticks = 0;
};

struct ClockAfter {
  int16_t minutes;
  int16_t seconds;
  int16_t hundredths;
  uint8_t running;
  uint8_t horn_ticks;
  bool blink;
};

struct ClockCase {
  const char* what;
  const CountupEdition* edition;
  ClockStart start;
  std::vector<uint16_t> nows;  // the wall clock's hundredths at each tick
  ClockAfter after;
};

void PrintTo(const ClockCase& row, std::ostream* out) { *out << row.what; }

class AdvanceClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(AdvanceClock, FollowsTheWallClockHundredths) {
  const ClockCase& c = GetParam();
  // The start values come first because they also bring what the rows do not set, such as the
  // edition's minute limit; storing them later would wipe out the row's clock.
  CountupState state;
  store_countup_start_values(state, *c.edition);
  state.minutes = c.start.minutes;
  state.seconds = c.start.seconds;
  state.hundredths = c.start.hundredths;
  state.prev_hundredths = c.start.prev_hundredths;
  state.running = c.start.running;
  state.horn_ticks = c.start.horn_ticks;
  bool blink = false;
  // Hour, minute and second stay at 10:00:00, so the hundredths alone must move the clock. Only
  // the blink result of the last tick is kept for the checks.
  for (uint16_t now : c.nows) {
    blink = advance_countup_clock(state, *c.edition, WallTime{10, 0, 0, now});
  }
  EXPECT_EQ(state.minutes, c.after.minutes);
  EXPECT_EQ(state.seconds, c.after.seconds);
  EXPECT_EQ(state.hundredths, c.after.hundredths);
  EXPECT_EQ(state.running, c.after.running);
  EXPECT_EQ(state.horn_ticks, c.after.horn_ticks);
  EXPECT_EQ(blink, c.after.blink);
  EXPECT_EQ(blink, blink_phase(state));
  // The last reading is remembered even while the clock is stopped. Without that, a restart would
  // count hundredths that passed during the stop.
  EXPECT_EQ(state.prev_hundredths, static_cast<int16_t>(c.nows.back()));
}

// The rows rely on how these differ: the first stops at 30 minutes and sets 100 horn ticks, the
// second stops at 20 and sets 40, the third stops at 20 and sets none.
const CountupEdition* const plain = &countup_console_edition;
const CountupEdition* const horn = &countup_horn_console_edition;
const CountupEdition* const eleven = &countup_11_console_edition;

// The step is the difference of two readings modulo 100: from 97 to 2 it is 2 - 97 + 100 = 5, so
// 10 becomes 15. A full 100 carries into the seconds: 99 + 99 = 198 gives one second and 98 left.
// Whole seconds between ticks are lost, as a gap of 1.2 s adds only 20. A running clock stops when
// its minutes equal the limit, whatever the seconds, so 20:30 stops while 26:00 runs on. Blink
// needs a running clock and hundredths below 50.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdvanceClock,
    ::testing::Values(
        ClockCase{"first_start_counts_a_second_at_once",
                  plain,
                  {0, 0, 100, 40, 1},
                  {40},
                  {0, 1, 0, 1, 0, true}},
        ClockCase{"stopped_gathers_nothing",
                  plain,
                  {0, 37, 70, 10, 0},
                  {50, 90},
                  {0, 37, 70, 0, 0, false}},
        ClockCase{"restart_carries_the_remainder_part_way",
                  plain,
                  {0, 37, 70, 20, 1},
                  {40},
                  {0, 37, 90, 1, 0, false}},
        ClockCase{"restart_carries_the_remainder_to_the_second",
                  plain,
                  {0, 37, 70, 20, 1},
                  {40, 50},
                  {0, 38, 0, 1, 0, true}},
        ClockCase{"97_to_2_adds_5", plain, {0, 5, 10, 97, 1}, {2}, {0, 5, 15, 1, 0, true}},
        ClockCase{
            "same_hundredths_add_nothing", plain, {0, 5, 10, 40, 1}, {40}, {0, 5, 10, 1, 0, true}},
        ClockCase{
            "gap_of_1_2_seconds_adds_20", plain, {0, 5, 10, 30, 1}, {50}, {0, 5, 30, 1, 0, true}},
        ClockCase{
            "one_second_at_most_per_tick", plain, {0, 5, 99, 0, 1}, {99}, {0, 6, 98, 1, 0, false}},
        ClockCase{"blink_below_50", plain, {0, 5, 40, 0, 1}, {9}, {0, 5, 49, 1, 0, true}},
        ClockCase{"no_blink_from_50", plain, {0, 5, 40, 0, 1}, {10}, {0, 5, 50, 1, 0, false}},
        ClockCase{"minute_carry", plain, {3, 59, 95, 0, 1}, {10}, {4, 0, 5, 1, 0, true}},
        ClockCase{"limit_by_carry_with_the_long_horn",
                  plain,
                  {29, 59, 95, 0, 1},
                  {10},
                  {30, 0, 5, 0, 100, false}},
        ClockCase{"limit_by_carry_with_the_short_horn",
                  horn,
                  {19, 59, 95, 0, 1},
                  {10},
                  {20, 0, 5, 0, 40, false}},
        ClockCase{"the_limit_sets_the_count_over_a_sounding_horn",
                  plain,
                  {29, 59, 95, 0, 1, 7},
                  {10},
                  {30, 0, 5, 0, 100, false}},
        ClockCase{"the_limit_sets_the_count_over_a_sounding_short_horn",
                  horn,
                  {19, 59, 95, 0, 1, 39},
                  {10},
                  {20, 0, 5, 0, 40, false}},
        ClockCase{"limit_by_carry_without_a_horn",
                  eleven,
                  {19, 59, 95, 0, 1},
                  {10},
                  {20, 0, 5, 0, 0, false}},
        ClockCase{"started_at_the_limit_with_seconds_stops_again",
                  horn,
                  {20, 30, 10, 0, 1},
                  {5},
                  {20, 30, 15, 0, 40, false}},
        ClockCase{"minutes_above_the_limit_run_on",
                  horn,
                  {25, 59, 95, 0, 1},
                  {10},
                  {26, 0, 5, 1, 0, true}},
        ClockCase{"stopped_at_the_limit_sets_no_horn",
                  plain,
                  {30, 0, 5, 0, 0},
                  {10},
                  {30, 0, 5, 0, 0, false}}),
    [](const ::testing::TestParamInfo<ClockCase>& param_info) {
      // This text becomes part of the test's name, so each row needs a different one made of
      // letters, digits and underscores.
      return std::string(param_info.param.what);
    });

}  // namespace
}  // namespace sb
