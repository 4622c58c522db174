// The field table that the state dump, the resume file and the web view read the record through.

#include <gtest/gtest.h>

#include "countdown/countdown_state.h"
#include "record_field_check.h"

namespace sb::testing {
namespace {

// Fixes the record type, so a row needs only the member and its width. The member may be a path
// into a nested struct, as with wall_time.hour.
#define FIELD(path, width) SB_MEMBER(CountdownState, path, width)

// The rows stand in the order of countdown_record_fields(), so a field that is added, moved or
// given another width there needs the same change here.
const MemberReader<CountdownState> expected_fields[] = {
    FIELD(played_minutes, u16),
    FIELD(played_seconds, u16),
    FIELD(minutes, i16),
    FIELD(seconds, i16),
    FIELD(hundredths, i16),
    FIELD(attack_seconds, i16),
    FIELD(attack_hundredths, i16),
    FIELD(period, i16),
    FIELD(home_score, u8),
    FIELD(guest_score, u8),
    FIELD(home_fouls, u8),
    FIELD(guest_fouls, u8),
    FIELD(signal_code, u8),
    FIELD(end_signal_ticks, i16),
    FIELD(attack_signal_ticks, i16),
    FIELD(running, u8),
    FIELD(attack_running, u8),
    FIELD(clock_mode, u8),
    FIELD(wall_time.hour, u16),
    FIELD(wall_time.minute, u16),
    FIELD(wall_time.second, u16),
    FIELD(wall_time.hundredths, u16),
    FIELD(elapsed_hundredths, i16),
    FIELD(prev_hundredths, i16),
};

#undef FIELD

TEST(CountdownRecordFields, NameEveryFieldInOrderAndReachOnlyIt) {
  expect_fields_reach_their_members<CountdownState>(countdown_record_fields(), expected_fields);
}

TEST(CountdownRecordFields, HoldTheStartValuesInTheirRanges) {
  CountdownState state;
  store_countdown_start_values(state);
  // Both limits are inclusive, and int32_t holds signed and unsigned 16-bit fields without loss.
  // The range of the hundredths has to admit 100, the value they start with, although a clock that
  // has counted stays below it.
  for (const RecordField& field : countdown_record_fields()) {
    const int32_t value = read_field(&state, field);
    EXPECT_GE(value, field.min) << field.name;
    EXPECT_LE(value, field.max) << field.name;
  }
  EXPECT_EQ(state.minutes, 20);
  EXPECT_EQ(state.hundredths, 100);
  EXPECT_EQ(state.attack_seconds, 30);
  EXPECT_EQ(state.attack_hundredths, 100);
  EXPECT_EQ(state.period, 1);
  EXPECT_EQ(state.signal_code, 99);
}

}  // namespace
}  // namespace sb::testing
