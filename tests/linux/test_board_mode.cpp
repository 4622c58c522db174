// The line of the board's mode, from the record's clock_mode as the tick published it.

#include <gtest/gtest.h>

#include "console/match_field_names.h"
#include "countdown/countdown_state.h"
#include "host/board_mode.h"

namespace sb {
namespace {

TickSnapshot with_field(std::size_t index, int32_t value, std::size_t count) {
  TickSnapshot snapshot;
  snapshot.field_count = static_cast<uint8_t>(count);
  snapshot.fields[index] = value;
  return snapshot;
}

TEST(BoardMode, SaysTheTimeOfDayWhileTheBoardShowsItAndNothingOtherwise) {
  const std::span<const RecordField> fields = countdown_record_fields();
  std::size_t clock_mode = fields.size();
  for (std::size_t index = 0; index < fields.size(); ++index) {
    if (std::string_view(fields[index].name) == field_name::clock_mode) clock_mode = index;
  }
  ASSERT_LT(clock_mode, fields.size());
  const BoardMode mode(fields);
  EXPECT_EQ(mode.line(with_field(clock_mode, 0, fields.size())), "");
  EXPECT_NE(mode.line(with_field(clock_mode, 1, fields.size())).find("time of day"),
            std::string::npos);
  EXPECT_EQ(mode.line(TickSnapshot{}), "") << "before the first tick";
  EXPECT_EQ(BoardMode({}).line(with_field(0, 1, 1)), "") << "a program without a record";
}

}  // namespace
}  // namespace sb
