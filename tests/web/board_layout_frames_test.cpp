// The layout against the frames the programs really send: each program's match is set to known
// values, one tick runs on the simulated platform, and every group of the layout, read off the
// virtual board left to right, must say its value.

#include <gtest/gtest.h>

#include <string>

#include "board/board_layout.h"
#include "board/face_text.h"
#include "program_board.h"
#include "programs/catalogue.h"
#include "runtime/record_fields.h"
#include "sim_platform.h"
#include "started_program.h"

namespace sb::web {
namespace {

struct Value {
  const char* field;
  int32_t value;
};

// Values whose digits all differ, so that a group on the wrong positions cannot read right.
constexpr Value match[] = {
    {"running", 0},     {"minutes", 12},     {"seconds", 34},   {"period", 2},
    {"home_score", 56}, {"guest_score", 78}, {"home_fouls", 3}, {"guest_fouls", 5},
};

struct GroupReads {
  const char* group;
  const char* text;  // the group's positions left to right, points left out
};

constexpr GroupReads expected[] = {
    {"clock", "1234"},      {"period", "2"},     {"home_points", "56"},
    {"guest_points", "78"}, {"home_fouls", "3"}, {"guest_fouls", "5"},
};

void set_field(RecordView record, const char* name, int32_t value) {
  for (const RecordField& field : record.fields) {
    if (std::string(field.name) == name) {
      write_field(record.record, field, value);
      return;
    }
  }
  ADD_FAILURE() << "no field " << name;
}

std::string reads(const VirtualBoard& board, const PositionGroup& group) {
  std::string text;
  for (uint8_t position : group.positions) {
    for (char c : describe_segments(board.displayed(position))) {
      if (c != '.') text += c;
    }
  }
  return text;
}

TEST(BoardLayoutFrames, EveryGroupReadsItsValueOnEveryMatchProgram) {
  for (const char* name :
       {"countup-console", "countup-horn-console", "countup-11-console", "countdown-console"}) {
    const ProgramInfo* info = find_program(name);
    ASSERT_NE(info, nullptr) << name;
    SimPlatform platform(board_config(*info), false);
    bench::StartedProgram program(*info, platform, [&](uint8_t key) {
      platform.queue_keys(std::span<const uint8_t>(&key, 1));
    });
    for (const Value& value : match) set_field(program.match_record(), value.field, value.value);
    program.tick();

    const auto layout = board_layout(platform.board().positions());
    ASSERT_FALSE(layout.empty()) << name;
    for (const GroupReads& want : expected) {
      bool found = false;
      for (const PositionGroup& group : layout) {
        if (group.name != want.group) continue;
        found = true;
        EXPECT_EQ(reads(platform.board(), group), want.text) << name << " " << want.group;
      }
      EXPECT_TRUE(found) << name << " has no " << want.group;
    }
  }
}

// The time-of-day frame is longer than the 11-position board: it must still land on the clock.
// At 9:05 the count-up editions leave the hour's tens blank, the countdown edition shows 0.
TEST(BoardLayoutFrames, TheTimeOfDayLandsOnTheClockGroup) {
  struct TheTimeOfDayLandsOnTheClockGroupCase {
    const char* program;
    const char* clock;
  };
  for (const TheTimeOfDayLandsOnTheClockGroupCase& c :
       {TheTimeOfDayLandsOnTheClockGroupCase{"countup-console", " 905"},
        TheTimeOfDayLandsOnTheClockGroupCase{"countup-horn-console", " 905"},
        TheTimeOfDayLandsOnTheClockGroupCase{"countup-11-console", " 905"},
        TheTimeOfDayLandsOnTheClockGroupCase{"countdown-console", "0905"}}) {
    const char* name = c.program;
    const ProgramInfo* info = find_program(name);
    ASSERT_NE(info, nullptr) << name;
    SimPlatform platform(board_config(*info), false);
    bench::StartedProgram program(*info, platform, [&](uint8_t key) {
      platform.queue_keys(std::span<const uint8_t>(&key, 1));
    });
    set_field(program.match_record(), "running", 0);
    set_field(program.match_record(), "clock_mode", 1);
    platform.set_wall_clock(WallTime{9, 5, 0, 0});
    program.tick();
    bool found = false;
    for (const PositionGroup& group : board_layout(platform.board().positions())) {
      if (group.name != "clock") continue;
      found = true;
      EXPECT_EQ(reads(platform.board(), group), c.clock) << name;
    }
    EXPECT_TRUE(found) << name;
  }
}

}  // namespace
}  // namespace sb::web
