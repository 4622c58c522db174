// The undo as the simulator replays it ("undo on", then Ctrl-Z): a command taken back leaves the
// match record, the board and the screen as the same run without that command would have them,
// the clocks having run on; and where the undo does nothing.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "sim_run.h"

namespace sb::testing {
namespace {

constexpr const char* undo_key = "key 0x1A\n";
// The match as it stands after the run: the record, the board and the screen.
constexpr const char* dumps = "tick\ndump state\ndump board\ndump screen\n";

struct UndoCase {
  const char* what;
  const char* program;
  const char* before;  // the run up to the wrong command
  const char* wrong;   // the command taken back
  const char* after;   // what happens before the undo
};

void PrintTo(const UndoCase& row, std::ostream* out) { *out << row.program << ": " << row.what; }

std::vector<std::string> match_dumps(const SimRun& run) {
  std::vector<std::string> lines;
  for (const std::string& line : run.trace_lines) {
    if (line.rfind("state", 0) == 0 || line.rfind("board", 0) == 0 ||
        line.rfind("screen", 0) == 0) {
      lines.push_back(line);
    }
  }
  return lines;
}

class TakenBack : public ::testing::TestWithParam<UndoCase> {};

TEST_P(TakenBack, LeavesTheMatchAsWithoutTheCommand) {
  const UndoCase& c = GetParam();
  const std::string start = std::string("undo on\ntime 10:00:00.00\ntick\nkey a\n") + c.before;
  SimRun with_undo(c.program, start + c.wrong + c.after + undo_key + dumps, {.show_port = false});
  SimRun without(c.program, start + c.after + dumps, {.show_port = false});
  with_undo.expect_clean();
  without.expect_clean();
  ASSERT_EQ(with_undo.trace_lines_starting("undo").size(), 1u);
  EXPECT_NE(with_undo.trace_lines_starting("undo")[0], "undo nothing");
  EXPECT_EQ(match_dumps(with_undo), match_dumps(without));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, TakenBack,
    ::testing::Values(
        UndoCase{"a wrong point", "countup-console", "key F1\n", "key F2\n", "ticks 3 5\n"},
        UndoCase{"a guest point taken off", "countdown-console", "", "key F7\n", ""},
        UndoCase{"a foul that went round", "countup-11-console", "key F4 F4 F4 F4 F4 F4\n",
                 "key F4\n", ""},
        UndoCase{"a wrong period change at 0:00", "countup-horn-console", "key F4 F8 F1\n",
                 "key f\n", "ticks 4 5\n"},
        UndoCase{"a period change that cleared the points", "countup-console",
                 "key F1 F5 F5\nkey p 3 0\nkey f\nkey p 3 0\n", "key f\n", "ticks 4 5\n"},
        UndoCase{"a period change while the clock runs", "countdown-console",
                 "key F4\nkey space\nticks 40 5\n", "key f\n", "ticks 30 6\n"},
        UndoCase{"a wrong time entry", "countup-console", "key m 1 5\n", "key p 1 7\n",
                 "ticks 5 5\n"},
        UndoCase{"a time entry while the clock runs", "countdown-console",
                 "key space\nticks 25 5\n", "key m 4 0\n", "ticks 25 5\n"},
        UndoCase{"an attack clock entry", "countdown-console", "key space\nticks 10 5\n",
                 "key t 1 2\n", "ticks 10 5\n"},
        UndoCase{"a wrong start", "countup-11-console", "ticks 2 5\n", "key space\n",
                 "ticks 60 5\n"},
        UndoCase{"a wrong stop", "countdown-console", "key space\nticks 20 5\n", "key space\n",
                 "ticks 37 5\n"},
        UndoCase{"a wrong stop of a count-up clock", "countup-console", "key space\nticks 20 5\n",
                 "key space\n", "ticks 50 6\n"},
        UndoCase{"a limit change", "countup-horn-console", "", "key h\n", ""},
        UndoCase{"a point before a horn, which stays", "countup-console", "", "key F1\n",
                 "key enter\nticks 2 5\n"},
        UndoCase{"a point before a keypad point, which stays", "countup-console", "", "key F1\n",
                 "keypad 0x7F\ntick\nkeypad 0xFF\ntick\n"}),
    [](const ::testing::TestParamInfo<UndoCase>& param_info) {
      std::string name = std::string(param_info.param.program) + "_" + param_info.param.what;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(Undo, GoesBackSixteenCommandsAndThenHasNothingToTakeBack) {
  std::string script = "undo on\ntick\nkey a\n";
  for (int press = 0; press < 17; ++press) script += "key F1\n";
  for (int press = 0; press < 17; ++press) script += undo_key;
  SimRun run("countup-console", script + dumps, {.show_port = false});
  run.expect_clean();
  EXPECT_EQ(run.field("home_score"), 1) << "the oldest of the 17 is forgotten";
  const std::vector<std::string> undos = run.trace_lines_starting("undo");
  ASSERT_EQ(undos.size(), 17u);
  EXPECT_EQ(undos[15], "undo home_score=1");
  EXPECT_EQ(undos[16], "undo nothing");
}

TEST(Undo, WithNothingToTakeBackChangesNothing) {
  SimRun with_undo("countdown-console", std::string("undo on\ntick\nkey a\n") + undo_key + dumps,
                   {.show_port = false});
  SimRun without("countdown-console", std::string("undo on\ntick\nkey a\n") + dumps,
                 {.show_port = false});
  with_undo.expect_clean();
  EXPECT_EQ(with_undo.trace_lines_starting("undo"), (std::vector<std::string>{"undo nothing"}));
  EXPECT_EQ(match_dumps(with_undo), match_dumps(without));
}

TEST(Undo, IsDroppedAsTheFirstKeyAndInsideAnEntryAndDoesNothingWithoutUndoOn) {
  // The first key is only tested for "x"; an entry dialog takes digits only.
  SimRun first("countup-console", "undo on\ntick\nkey 0x1A\nkey F1\n" + std::string(dumps),
               {.show_port = false});
  first.expect_clean();
  EXPECT_TRUE(first.trace_lines_starting("undo").empty());
  EXPECT_EQ(first.field("home_score"), 1);

  SimRun entry("countup-console", "undo on\ntick\nkey a\nkey p 0x1A 1 2\n" + std::string(dumps),
               {.show_port = false});
  entry.expect_clean();
  EXPECT_TRUE(entry.trace_lines_starting("undo").empty());
  EXPECT_EQ(entry.field("minutes"), 12);

  SimRun off("countup-console", "tick\nkey a F1\nkey 0x1A\n" + std::string(dumps),
             {.show_port = false});
  off.expect_clean();
  EXPECT_TRUE(off.trace_lines_starting("undo").empty());
  EXPECT_EQ(off.field("home_score"), 1);
}

TEST(Undo, AStopTakenBackNearTheEndStopsAtZeroAndSoundsTheHorn) {
  // 0:02 left, stopped, then 5 s standing: the clock would have run out meanwhile.
  SimRun run("countdown-console",
             std::string("undo on\ntime 10:00:00.00\ntick\nkey a\nkey p 0 0\nkey m 0 2\n"
                         "key space\nticks 4 5\nkey space\nticks 100 5\n") +
                 undo_key + dumps,
             {.show_port = false});
  run.expect_clean();
  EXPECT_EQ(run.field("minutes"), 0);
  EXPECT_EQ(run.field("seconds"), 0);
  EXPECT_EQ(run.field("running"), 0);
  EXPECT_GT(run.field("end_signal_ticks"), 0) << "the end of the period, caught at zero";
}

}  // namespace
}  // namespace sb::testing
