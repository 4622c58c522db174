// The inputs of a real run written as script lines: a tick with its clock read, its status reads
// and its place; keys one after the other as one line; what a script cannot say marked as such.

#include "script_recording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_streams.h"

namespace sb::testing {
namespace {

struct RecordedMatch {
  uint8_t home_score;
  int16_t minutes;
};
const RecordField recorded_fields[] = {
    {"home_score", FieldWidth::u8, offsetof(RecordedMatch, home_score), 0, 99},
    {"minutes", FieldWidth::i16, offsetof(RecordedMatch, minutes), 0, 30},
};

WallTime at(uint16_t hour, uint16_t minute, uint16_t second, uint16_t hundredths) {
  return WallTime{hour, minute, second, hundredths};
}

// The script that the inputs give.
std::string written(const std::vector<RecordedInput>& inputs, bool* exact = nullptr,
                    uint64_t lost_after_first = 0) {
  StringSink sink;
  TextWriter out(&sink);
  ScriptRecording recording(out, recorded_fields);
  for (size_t index = 0; index < inputs.size(); ++index) {
    recording.add(inputs[index]);
    if (index == 0) recording.lost(lost_after_first);
  }
  recording.finish();
  if (exact != nullptr) *exact = recording.exact();
  return sink.text();
}

TEST(ScriptRecording, ATickCarriesItsClockReadItsStatusReadsAndItsPlace) {
  const std::vector<RecordedInput> inputs = {
      date_input(CalendarDate{2026, 12, 20, 0}),
      tick_input(true, 3),
      wall_clock_input(at(9, 5, 7, 3), true),
      status_input(0x6F, true),
      status_input(0x7F, true),
      tick_input(false, 4),
      wall_clock_input(at(23, 59, 59, 99), true),
      status_input(0x6F, true),
      status_input(0x7F, true),
      tick_input(true, 0),
      tick_input(false, 2),
      status_input(0x10, true),
  };
  EXPECT_EQ(written(inputs),
            "date 2026 12 20 0\n"
            "status 0x6F 0x7F\n"
            "tick 09:05:07.03\n"
            "tick 23:59:59.99 after 4\n"
            "tick\n"
            "status 0x10 after 2\n"
            "tick after 2\n")
      << "the same status reads are not said again; a tick without a clock read has no time; "
         "the status line of a placed tick is placed with it";
}

TEST(ScriptRecording, KeysInARowAreOneLineWithTheirNames) {
  const std::vector<RecordedInput> inputs = {
      key_input('a'),      key_input(0x00), key_input(0x3B), key_input(' '),
      key_input('\r'),     key_input(0x1A), key_input('#'),  key_input(0x00),
      tick_input(true, 0), key_input(0x4D), key_input(0x00), key_input(0x43),
  };
  EXPECT_EQ(written(inputs),
            "key a F1 space enter 0x1A # 0x00\n"
            "tick\n"
            "key M 0x00 C\n")
      << "a scan code a tick came before is a byte of its own; F9 (0x43) has no name";
}

TEST(ScriptRecording, ReadsOutsideATickAndFieldsHaveLinesOfTheirOwn) {
  const std::vector<RecordedInput> inputs = {
      field_input(0, 42),        field_input(1, -1),  wall_clock_input(at(12, 0, 0, 0), false),
      status_input(0x11, false), tick_input(true, 0), status_input(0x11, true),
  };
  EXPECT_EQ(written(inputs),
            "field home_score 42\n"
            "field minutes -1\n"
            "time 12:00:00.00\n"
            "status 0x11\n"
            "tick\n");
}

TEST(ScriptRecording, WhatAScriptCannotSayMakesItInexact) {
  bool exact = true;
  EXPECT_EQ(written({tick_input(true, 0), wall_clock_input(at(1, 0, 0, 0), true),
                     wall_clock_input(at(1, 0, 0, 0), true)},
                    &exact),
            "tick 01:00:00.00\n");
  EXPECT_TRUE(exact) << "a second read of the same time is the same tick";
  written({tick_input(true, 0), wall_clock_input(at(1, 0, 0, 0), true),
           wall_clock_input(at(1, 0, 0, 1), true)},
          &exact);
  EXPECT_FALSE(exact) << "a tick's line sets the clock once";
  written({field_input(7, 1)}, &exact);
  EXPECT_FALSE(exact) << "a field the record does not have";
  EXPECT_EQ(written({tick_input(true, 0), tick_input(true, 0)}, &exact, 12),
            "tick\n# 12 inputs were lost here: the replay is not exact from here on\ntick\n");
  EXPECT_FALSE(exact);
}

}  // namespace
}  // namespace sb::testing
