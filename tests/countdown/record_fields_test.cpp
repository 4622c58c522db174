// The field table that the state dump, the resume file and the web view read the record through.

#include <gtest/gtest.h>

#include "countdown/countdown_state.h"
#include "record_field_check.h"

namespace sb::testing {
namespace {

#define FIELD(path) SB_MEMBER(CountdownState, path)

const MemberReader<CountdownState> expected_fields[] = {
    FIELD(played_minutes),       FIELD(played_seconds),     FIELD(minutes),
    FIELD(seconds),              FIELD(hundredths),         FIELD(attack_seconds),
    FIELD(attack_hundredths),    FIELD(period),             FIELD(home_score),
    FIELD(guest_score),          FIELD(home_fouls),         FIELD(guest_fouls),
    FIELD(signal_code),          FIELD(end_signal_ticks),   FIELD(attack_signal_ticks),
    FIELD(running),              FIELD(attack_running),     FIELD(clock_mode),
    FIELD(wall_time.hour),       FIELD(wall_time.minute),   FIELD(wall_time.second),
    FIELD(wall_time.hundredths), FIELD(elapsed_hundredths), FIELD(prev_hundredths),
};

#undef FIELD

TEST(CountdownRecordFields, NameEveryFieldInOrderAndReachOnlyIt) {
  expect_fields_reach_their_members<CountdownState>(countdown_record_fields(), expected_fields);
}

TEST(CountdownRecordFields, HoldTheStartValuesInTheirRanges) {
  CountdownState state;
  store_countdown_start_values(state);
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
