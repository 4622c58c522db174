// The field tables that the state dump, the resume file and the web view read each count-up
// edition's record through: only the fields the edition has, in the record's order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "countup/countup_edition.h"
#include "countup/countup_state.h"
#include "record_field_check.h"

namespace sb::testing {
namespace {

using Reader = MemberReader<CountupState>;
// Binds CountupState to a member path and its expected width. The path may be nested, as in
// wall_time.hour, and the macro is undefined after the list below.
#define FIELD(path, width) SB_MEMBER(CountupState, path, width)

// Shared by the edition lists below. The wall clock's members drop their prefix, except
// wall_hundredths, which would otherwise clash with the match clock's own hundredths.
const Reader keypad_prev = FIELD(keypad_prev, u8), minutes = FIELD(minutes, i16),
             seconds = FIELD(seconds, i16), period = FIELD(period, i16),
             limit_minutes = FIELD(limit_minutes, i16), home_score = FIELD(home_score, u8),
             guest_score = FIELD(guest_score, u8), home_fouls = FIELD(home_fouls, u8),
             guest_fouls = FIELD(guest_fouls, u8), horn_ticks = FIELD(horn_ticks, u8),
             horn_line = FIELD(horn_line, u8), running = FIELD(running, u8),
             clock_mode = FIELD(clock_mode, u8), horn_enabled = FIELD(horn_enabled, u8),
             hour = FIELD(wall_time.hour, u16), minute = FIELD(wall_time.minute, u16),
             second = FIELD(wall_time.second, u16),
             wall_hundredths = FIELD(wall_time.hundredths, u16),
             hundredths = FIELD(hundredths, i16), prev_hundredths = FIELD(prev_hundredths, i16);

#undef FIELD

struct EditionFields {
  const CountupEdition* edition;
  std::vector<Reader> members;
};

// Goes through the lists by position, so a field that moves within a table must move here too.
TEST(CountupRecordFields, EachEditionNamesItsOwnFieldsInOrder) {
  // The horn edition lists all 20 members. The plain console leaves out horn_line and
  // horn_enabled, which makes 18; the 11 edition leaves out keypad_prev, horn_ticks and horn_line,
  // which makes 17.
  const EditionFields cases[] = {
      {&countup_console_edition,
       {keypad_prev, minutes, seconds, period, limit_minutes, home_score, guest_score, home_fouls,
        guest_fouls, horn_ticks, running, clock_mode, hour, minute, second, wall_hundredths,
        hundredths, prev_hundredths}},
      {&countup_horn_console_edition,
       {keypad_prev, minutes,     seconds,         period,       limit_minutes,
        home_score,  guest_score, home_fouls,      guest_fouls,  horn_ticks,
        horn_line,   running,     clock_mode,      horn_enabled, hour,
        minute,      second,      wall_hundredths, hundredths,   prev_hundredths}},
      {&countup_11_console_edition,
       {minutes, seconds, period, limit_minutes, home_score, guest_score, home_fouls, guest_fouls,
        running, clock_mode, horn_enabled, hour, minute, second, wall_hundredths, hundredths,
        prev_hundredths}},
  };
  for (const EditionFields& c : cases) {
    // The helper's checks are shared by the three editions, so a failure needs this trace to tell
    // which one it came from.
    SCOPED_TRACE(c.edition->name);
    expect_fields_reach_their_members<CountupState>(countup_record_fields(*c.edition), c.members);
  }
}

TEST(CountupRecordFields, HoldTheStartValuesInTheirRanges) {
  for (const CountupEdition* edition :
       {&countup_console_edition, &countup_horn_console_edition, &countup_11_console_edition}) {
    // A fresh record for each edition, so that no value stored for one can hide what the next
    // fails to set.
    CountupState state;
    store_countup_start_values(state, *edition);
    for (const RecordField& field : countup_record_fields(*edition)) {
      // An int32_t holds the full range of u8, u16 and i16 fields, negative values included.
      const int32_t value = read_field(&state, field);
      // Both bounds are inclusive: a start value equal to min or max passes.
      EXPECT_GE(value, field.min) << edition->name << ": " << field.name;
      EXPECT_LE(value, field.max) << edition->name << ": " << field.name;
    }
  }
}

}  // namespace
}  // namespace sb::testing
