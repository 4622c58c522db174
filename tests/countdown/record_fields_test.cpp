// The field table that the state dump, the resume file and the web view read the record through.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "countdown/countdown_state.h"

namespace sb::testing {
namespace {

// Each field by name, read straight from the record.
struct Expected {
  const char* name;
  int32_t (*read)(const CountdownState&);
};

#define SB_MEMBER(path) \
  Expected { #path, [](const CountdownState& s) -> int32_t { return s.path; } }

const Expected expected_fields[] = {
    SB_MEMBER(played_minutes),      SB_MEMBER(played_seconds),   SB_MEMBER(minutes),
    SB_MEMBER(seconds),             SB_MEMBER(hundredths),       SB_MEMBER(attack_seconds),
    SB_MEMBER(attack_hundredths),   SB_MEMBER(period),           SB_MEMBER(home_score),
    SB_MEMBER(guest_score),         SB_MEMBER(home_fouls),       SB_MEMBER(guest_fouls),
    SB_MEMBER(signal_code),         SB_MEMBER(end_signal_ticks), SB_MEMBER(attack_signal_ticks),
    SB_MEMBER(running),             SB_MEMBER(attack_running),   SB_MEMBER(clock_mode),
    SB_MEMBER(wall_time.hour),      SB_MEMBER(wall_time.minute), SB_MEMBER(wall_time.second),
    SB_MEMBER(wall_time.hundredths), SB_MEMBER(elapsed_hundredths), SB_MEMBER(prev_hundredths),
};

#undef SB_MEMBER

TEST(CountdownRecordFields, NameEveryFieldInOrderAndReachOnlyIt) {
  const auto fields = countdown_record_fields();
  ASSERT_EQ(fields.size(), std::size(expected_fields));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const RecordField& field = fields[i];
    EXPECT_EQ(std::string(field.name), expected_fields[i].name);
    // The top of the range written through the table lands in this member and in no other.
    CountdownState state;
    write_field(&state, field, field.max);
    for (std::size_t j = 0; j < fields.size(); ++j) {
      EXPECT_EQ(expected_fields[j].read(state), j == i ? field.max : 0)
          << field.name << " written, " << expected_fields[j].name << " read";
    }
  }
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
