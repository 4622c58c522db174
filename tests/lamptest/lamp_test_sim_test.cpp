// lamp-test run through scoreboard-sim, watched on the port trace.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_runner.h"

namespace sb::testing {
namespace {

using Lines = std::vector<std::string>;

Lines joined(std::initializer_list<Lines> parts) {
  Lines lines;
  for (const Lines& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

// One tick's frame: the latch goes low carrying the data line, eleven slots of all segments lit
// (f first, a last), the latch goes high.
Lines frame(const std::string& first_write) {
  Lines lines = {first_write};
  const Lines slot = {"D 05", "D 01", "D 04", "D 00", "D 05", "D 01", "D 05", "D 01",
                      "D 05", "D 01", "D 05", "D 01", "D 05", "D 01", "D 05", "D 01"};
  for (int position = 0; position < 11; ++position)
    lines.insert(lines.end(), slot.begin(), slot.end());
  lines.push_back("D 03");
  return lines;
}

const Lines start = {"D 00", "hook saved", "hook installed"};
const Lines stop = {"hook restored", "D 07", "exit 0"};

Lines run_lamp_test(const std::string& script, const std::vector<std::string>& options = {}) {
  const ToolRun run = run_scoreboard_sim_script(options, "lamp-test", script);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  return lines_of(run.out);
}

TEST(LampTestTrace, TheFirstTickSendsOneFrameOf178Writes) {
  const Lines first = frame("D 00");
  EXPECT_EQ(first.size(), 178u);
  EXPECT_EQ(run_lamp_test("tick\n"), joined({start, {"tick 1"}, first, {"eof running"}}));
}

TEST(LampTestTrace, LaterTicksStartFromTheDataLineLeftHigh) {
  EXPECT_EQ(run_lamp_test("tick\ntick\nticks 2 5\n"), joined({start,
                                                              {"tick 1"},
                                                              frame("D 00"),
                                                              {"tick 2"},
                                                              frame("D 01"),
                                                              {"tick 3"},
                                                              frame("D 01"),
                                                              {"tick 4"},
                                                              frame("D 01"),
                                                              {"eof running"}}));
}

TEST(LampTestTrace, KeysOtherThanXChangeNothing) {
  const char* keys[] = {"a", "X", "space", "enter", "F1", "left", "0", "0x00", "119", "121"};
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    EXPECT_EQ(run_lamp_test("tick\nkey " + std::string(key) + "\ntick\ndump board\n"),
              joined({start,
                      {"tick 1"},
                      frame("D 00"),
                      {"tick 2"},
                      frame("D 01"),
                      {"board BF BF BF BF BF BF BF BF BF BF BF", "eof running"}}));
  }
}

TEST(LampTestTrace, XPutsTheHandlerBackAndLeavesSevenOnThePort) {
  EXPECT_EQ(run_lamp_test("tick\nkey a x\ntick\ndump board\n"),
            joined({start,
                    {"tick 1"},
                    frame("D 00"),
                    stop,
                    {"tick 2", "board BF BF BF BF BF BF BF BF BF BF BF"}}));
}

TEST(LampTestTrace, XBeforeTheFirstTickGoesStraightFromZeroToSeven) {
  EXPECT_EQ(run_lamp_test("key x\ndump board\n"),
            joined({start, stop, {"board 00 00 00 00 00 00 00 00 00 00 00"}}));
}

TEST(LampTestTrace, WithoutThePortLinesOnlyTheHookTicksAndExitRemain) {
  EXPECT_EQ(run_lamp_test("tick\ntick\nkey x\n", {"--no-port"}),
            (Lines{"hook saved", "hook installed", "tick 1", "tick 2", "hook restored", "exit 0"}));
}

TEST(LampTestTrace, TheScriptCanComeFromStandardInput) {
  const ToolRun run = run_scoreboard_sim({"lamp-test"}, "tick\nkey x\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(lines_of(run.out), joined({start, {"tick 1"}, frame("D 00"), stop}));
}

}  // namespace
}  // namespace sb::testing
