// The layout against the frames the programs really send: each program's match is set to known
// values, one tick runs on the simulated platform, and every group of the layout, read off the
// virtual board left to right, must say its value.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_layout.h"
#include "board/face_text.h"
#include "program_board.h"
#include "programs/catalogue.h"
#include "runtime/record_fields.h"
#include "sim_platform.h"
#include "started_program.h"
#include "support/host_snapshot.h"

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

// What the clock's pairs mean, as the snapshot carries it, against what the board shows on the
// clock group: 12:34 as minutes and seconds; below a minute the countdown's 43.42 as seconds and
// hundredths (the count-up editions keep minutes and seconds); the time of day, 9:05; and the
// lamp test, whose positions are no clock.
TEST(BoardLayoutFrames, TheSnapshotSaysWhatTheClocksPairsMean) {
  struct ClockCase {
    const char* program;
    std::vector<Value> set;
    const char* clock;  // the clock group, left to right, points left out
    ClockReading reading;
  };
  const std::vector<Value> twelve_34 = {{"running", 0}, {"minutes", 12}, {"seconds", 34}};
  const std::vector<Value> last_minute = {
      {"running", 0}, {"minutes", 0}, {"seconds", 43}, {"hundredths", 42}};
  const std::vector<Value> time_of_day = {{"running", 0}, {"clock_mode", 1}};
  const ClockCase cases[] = {
      {"countdown-console", twelve_34, "1234", ClockReading::minutes_seconds},
      {"countdown-console", last_minute, "4342", ClockReading::seconds_hundredths},
      {"countdown-console", time_of_day, "0905", ClockReading::time_of_day},
      {"countup-console", twelve_34, "1234", ClockReading::minutes_seconds},
      {"countup-console", last_minute, " 043", ClockReading::minutes_seconds},
      {"countup-horn-console", time_of_day, " 905", ClockReading::time_of_day},
      {"countup-11-console", last_minute, " 043", ClockReading::minutes_seconds},
      {"countup-11-console", time_of_day, " 905", ClockReading::time_of_day},
      {"lamp-test", {}, "8888", ClockReading::none},
  };
  for (const ClockCase& c : cases) {
    const ProgramInfo* info = find_program(c.program);
    ASSERT_NE(info, nullptr) << c.program;
    SimPlatform platform({info->board.positions, info->board.inputs == BoardInputs::keypad}, false);
    bench::StartedProgram program(*info, platform, [&](uint8_t key) {
      platform.queue_keys(std::span<const uint8_t>(&key, 1));
    });
    for (const Value& value : c.set) set_field(program.match_record(), value.field, value.value);
    platform.set_wall_clock(WallTime{9, 5, 0, 0});
    program.tick();
    const TickSnapshot snapshot = make_snapshot(platform.board(), program.match_record());
    EXPECT_EQ(static_cast<int>(snapshot.clock), static_cast<int>(c.reading))
        << c.program << " " << c.clock;
    for (const PositionGroup& group : board_layout(platform.board().positions())) {
      if (group.name == "clock") {
        EXPECT_EQ(reads(platform.board(), group), c.clock) << c.program;
      }
    }
  }
}

}  // namespace
}  // namespace sb::web
