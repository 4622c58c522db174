// Reading the event script.

#include "script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_streams.h"

namespace sb::testing {
namespace {

std::vector<int> fields(const CalendarDate& date) {
  return {date.year, date.month, date.day, date.weekday};
}
std::vector<int> fields(const WallTime& time) {
  return {time.hour, time.minute, time.second, time.hundredths};
}

// The events of a script, each with its line number.
struct ParsedScript {
  std::vector<ScriptEvent> events;
  std::vector<int> lines;
  bool malformed = false;
};

ParsedScript parsed(const std::string& text) {
  ParsedScript script;
  MemoryLines lines(text);
  int number = 0;
  for (Text line; lines.next_line(line);) {
    ++number;
    ScriptEvent event;
    ScriptError error;
    const LineKind kind = parse_script_line(line, event, error);
    if (kind == LineKind::malformed) script.malformed = true;
    if (kind != LineKind::event) continue;
    script.events.push_back(event);
    script.lines.push_back(number);
  }
  return script;
}

std::vector<uint8_t> keys_of(const ScriptEvent& event) {
  return {event.keys, event.keys + event.key_count};
}

TEST(Script, KeyTokensBecomeTheBytesTheKeyboardGives) {
  struct KeyTokensBecomeTheBytesTheKeyboardGivesCase {
    const char* tokens;
    std::vector<uint8_t> bytes;
  };
  const KeyTokensBecomeTheBytesTheKeyboardGivesCase cases[] = {
      {"x", {0x78}},          {"X", {0x58}},
      {"5", {0x35}},          {"#", {0x23}},
      {"space", {0x20}},      {"enter", {0x0D}},
      {"F1", {0x00, 0x3B}},   {"F2", {0x00, 0x3C}},
      {"F7", {0x00, 0x41}},   {"F8", {0x00, 0x42}},
      {"left", {0x00, 0x4B}}, {"right", {0x00, 0x4D}},
      {"120", {0x78}},        {"0x78", {0x78}},
      {"0X0d", {0x0D}},       {"00", {0x00}},
      {"255", {0xFF}},        {"1 2 space F3 x", {0x31, 0x32, 0x20, 0x00, 0x3D, 0x78}},
  };
  for (const KeyTokensBecomeTheBytesTheKeyboardGivesCase& row : cases) {
    SCOPED_TRACE(row.tokens);
    const ParsedScript script = parsed(std::string("key ") + row.tokens + "\n");
    ASSERT_FALSE(script.malformed);
    ASSERT_EQ(script.events.size(), 1u);
    EXPECT_EQ(script.events[0].kind, EventKind::key);
    EXPECT_EQ(keys_of(script.events[0]), row.bytes);
  }
}

TEST(Script, EventsKeepTheirValuesAndLineNumbers) {
  const ParsedScript script = parsed(
      "# start\n"
      "date 2024 2 29 4\n"
      "\ttime 7:05:09.3\r\n"
      "\n"
      "tick\n"
      "tick 23:59:59.99\n"
      "ticks 10 5\n"
      "buttons 15\n"
      "status 0xA5\n"
      "keypad 253\n"
      "dump board\n"
      "dump screen\n"
      "dump attrs\n"
      "dump state\n");
  ASSERT_FALSE(script.malformed);
  ASSERT_EQ(script.events.size(), 12u);
  const std::vector<ScriptEvent>& events = script.events;
  EXPECT_EQ(events[0].kind, EventKind::date);
  EXPECT_EQ(fields(events[0].date), (std::vector<int>{2024, 2, 29, 4}));
  EXPECT_EQ(script.lines[0], 2);
  EXPECT_EQ(events[1].kind, EventKind::time);
  EXPECT_EQ(fields(events[1].time), (std::vector<int>{7, 5, 9, 3}));
  EXPECT_EQ(events[2].kind, EventKind::tick);
  EXPECT_FALSE(events[2].sets_time);
  EXPECT_EQ(script.lines[2], 5);
  EXPECT_TRUE(events[3].sets_time);
  EXPECT_EQ(fields(events[3].time), (std::vector<int>{23, 59, 59, 99}));
  EXPECT_EQ(events[4].kind, EventKind::ticks);
  EXPECT_EQ(events[4].count, 10u);
  EXPECT_EQ(events[4].step, 5u);
  EXPECT_EQ(events[5].kind, EventKind::buttons);
  EXPECT_EQ(events[5].value, 15);
  EXPECT_EQ(events[6].kind, EventKind::status);
  EXPECT_EQ(events[6].value, 0xA5);
  EXPECT_EQ(events[7].kind, EventKind::keypad);
  EXPECT_EQ(events[7].value, 253);
  EXPECT_EQ(events[8].kind, EventKind::dump_board);
  EXPECT_EQ(events[9].kind, EventKind::dump_screen);
  EXPECT_EQ(events[10].kind, EventKind::dump_attrs);
  EXPECT_EQ(events[11].kind, EventKind::dump_state);
  EXPECT_EQ(script.lines[11], 14);
}

TEST(Script, MalformedLinesAreNamedByNumber) {
  struct MalformedLinesAreNamedByNumberCase {
    const char* text;
    const char* message_start;
  };
  const MalformedLinesAreNamedByNumberCase cases[] = {
      {"tick\nflip\n", "line 2: unknown event \"flip\""},
      {"key a b F0\n", "line 1: unknown key \"F0\""},
      {"\n\nkey space SPACE\n", "line 3: unknown key \"SPACE\""},
      {"key é\n", "line 1: unknown key"},
      {"time 24:00:00.00\n", "line 1: time takes"},
      {"time 00:00:00.100\n", "line 1: time takes"},
      {"time 00:00.00:00\n", "line 1: time takes"},
      {"tick 1:2:3\n", "line 1: tick takes"},
      {"ticks 1 2 3\n", "line 1: ticks takes"},
      {"ticks x 2\n", "line 1: ticks takes"},
      {"buttons\n", "line 1: buttons takes"},
      {"buttons 0x10\n", "line 1: buttons takes"},
      {"status -1\n", "line 1: status takes"},
      {"keypad 1 2\n", "line 1: keypad takes"},
      {"date 2024 0 1 1\n", "line 1: date takes"},
      {"date 2024 1 32 1\n", "line 1: date takes"},
      {"dump board screen\n", "line 1: dump takes"},
  };
  for (const MalformedLinesAreNamedByNumberCase& row : cases) {
    SCOPED_TRACE(row.text);
    const SimulationResult run = simulate("lamp-test", row.text);
    EXPECT_EQ(run.status, simulation_bad_input);
    EXPECT_EQ(run.errors.rfind(row.message_start, 0), 0u) << run.errors;
    EXPECT_EQ(run.trace, "") << "nothing runs";
  }
}

// "key" and keys a blank apart, the line as long as asked.
std::string key_line(size_t length) {
  std::string line = "key";
  while (line.size() + 2 <= length) line += " a";
  if (line.size() < length) line += ' ';
  return line;
}

TEST(Script, ALineUpToTheLongestIsTakenWholeAndALongerOneIsRefused) {
  const ParsedScript longest = parsed(key_line(max_script_line) + "\n");
  ASSERT_FALSE(longest.malformed);
  ASSERT_EQ(longest.events.size(), 1u);
  EXPECT_EQ(longest.events[0].key_count, (max_script_line - 3) / 2);
  const SimulationResult refused =
      simulate("lamp-test", "tick\n" + key_line(max_script_line + 1) + "\n");
  EXPECT_EQ(refused.status, simulation_bad_input);
  EXPECT_EQ(refused.errors.rfind("line 2: longer than 1024 characters: key a a", 0), 0u)
      << refused.errors.substr(0, 80);
  EXPECT_EQ(refused.trace, "");
}

}  // namespace
}  // namespace sb::testing
