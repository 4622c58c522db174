// The events a recording of a real run needs beyond the hand-written scripts: a tick placed while
// the main context runs, a status byte for each read of a tick, the record's fields put back
// before the start; their lines and their errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_run.h"
#include "text_streams.h"

namespace sb::testing {
namespace {

// The trace lines from the first that starts with `from`, `count` of them.
std::vector<std::string> lines_from(const SimRun& run, const std::string& from, size_t count) {
  for (size_t index = 0; index < run.trace_lines.size(); ++index) {
    if (run.trace_lines[index].rfind(from, 0) != 0) continue;
    const size_t end = std::min(run.trace_lines.size(), index + count);
    return {run.trace_lines.begin() + static_cast<long>(index),
            run.trace_lines.begin() + static_cast<long>(end)};
  }
  return {};
}

TEST(PlacedTick, FiresBeforeTheMainContextsCallAfterTheGivenCount) {
  // After space is read: keys_ended, the lock and its release, then the beep: speaker on (4),
  // the wait, speaker off. Placed after 4 calls, the ticks come inside the beep's wait.
  SimRun run("countup-console",
             "key a\nkey space\ntick 00:00:01.00 after 4\n"
             "tick 00:00:01.05 after 4\nkey x\n",
             {.show_port = false});
  run.expect_clean();
  EXPECT_EQ(lines_from(run, "spk 440", 5),
            (std::vector<std::string>{"spk 440", "tick 1", "tick 2", "wait 100", "spk off"}));
  EXPECT_EQ(run.field("running"), 1) << "the ticks saw the start's store";
}

TEST(PlacedTick, BeforeTheLockSectionTheTickSeesTheRecordAsBefore) {
  // Placed after 1 call (keys_ended), the tick comes before the command's lock: the clock does
  // not run in it yet. Placed after 3 (the release), it runs.
  for (const auto& [after, seconds] : {std::pair{1, 0}, std::pair{3, 1}}) {
    SCOPED_TRACE(after);
    SimRun run("countup-console",
               "time 00:00:00.00\ntick\nkey a\nkey space\ntick 00:00:01.00 after " +
                   std::to_string(after) + "\nkey x\n",
               {.show_port = false});
    run.expect_clean();
    EXPECT_EQ(run.field("seconds"), seconds);
  }
}

TEST(PlacedTick, OneTheRunNeverReachesFiresInTheKeyWaitAndIsReported) {
  SimRun run("countup-console", "key a\nkey space\ntick after 40\nkey x\n", {.show_port = false});
  EXPECT_EQ(run.status, simulation_ok);
  EXPECT_EQ(run.errors,
            "error: line 3: a tick placed after 40 calls came while the program waited for a key "
            "after 7 calls\n");
  EXPECT_EQ(run.trace_lines_starting("tick").size(), 1u);
}

TEST(StatusReads, EachReadOfATickGetsItsByteAndTheLastHoldsBeyond) {
  // countdown-console reads the status port once a tick, countup-console eight times (keypad).
  SimRun keypad("countup-console", "status 1 2 3\ntick\ntick\nkey x\n");
  keypad.expect_clean();
  EXPECT_EQ(
      keypad.trace_lines_starting("S "),
      (std::vector<std::string>{"S 01", "S 02", "S 03", "S 03", "S 03", "S 03", "S 03", "S 03",
                                "S 01", "S 02", "S 03", "S 03", "S 03", "S 03", "S 03", "S 03"}));
  // One byte is the raw status as ever; buttons end a list of bytes.
  SimRun buttons("countdown-console",
                 "status 0x11 0x22\ntick\nbuttons 2\ntick\nstatus 0x33\n"
                 "tick\nkey x\n");
  buttons.expect_clean();
  EXPECT_EQ(buttons.trace_lines_starting("S "), (std::vector<std::string>{"S 11", "S 5F", "S 33"}));
}

TEST(StatusReads, APlacedStatusLineHoldsForTheTickPlacedWithIt) {
  // Without its place the line would wait for the next key wait, after the tick.
  SimRun run("countdown-console",
             "status 0x7F\nkey a\nkey space\nstatus 0x11 after 4\ntick after 4\nkey x\n");
  run.expect_clean();
  EXPECT_EQ(run.trace_lines_starting("S "), (std::vector<std::string>{"S 11"}));
}

TEST(StartFields, PutTheRecordBackAfterTheStartValues) {
  SimRun run("countup-console",
             "field home_score 42\nfield minutes 12\ndate 2024 1 1 1\ntick\nkey a\n"
             "field guest_score 7\nkey x\n",
             {.show_port = false});
  run.expect_clean();
  EXPECT_EQ(run.field("home_score"), 42);
  EXPECT_EQ(run.field("minutes"), 12);
  EXPECT_EQ(run.field("period"), 1) << "the other fields keep their start values";
  EXPECT_EQ(run.field("guest_score"), 7) << "a field line later on sets the field when it runs";
}

TEST(RecordedRunLines, MalformedOnesAreRefusedWithTheirReason) {
  struct Refused {
    const char* program;
    const char* script;
    const char* message;
  };
  const Refused cases[] = {
      {"lamp-test", "tick after\n",
       "line 1: tick takes [HH:MM:SS.hh] after N (the main context's platform calls): tick after"},
      {"lamp-test", "tick 12:00:00.00 after x\n", "line 1: tick takes [HH:MM:SS.hh] after N"},
      {"lamp-test", "tick 25:00:00.00 after 3\n", "line 1: tick takes [HH:MM:SS.hh] after N"},
      {"lamp-test", "tick after 3 4\n", "line 1: tick takes [HH:MM:SS.hh] after N"},
      {"lamp-test", "tick 1 2\n", "line 1: tick takes a time HH:MM:SS.hh: tick 1 2"},
      {"lamp-test", "status 0x100\n", "line 1: status takes one number 0..255: status 0x100"},
      {"lamp-test", "status 1 0x100\n", "line 1: status takes one to 16 numbers 0..255"},
      {"lamp-test", "status 1 after\n", "line 1: status takes one to 16 numbers 0..255"},
      {"lamp-test", "status after 3\n", "line 1: status takes one to 16 numbers 0..255"},
      {"lamp-test", "status 1 after x\n", "line 1: status takes one to 16 numbers 0..255"},
      {"lamp-test", "undo\n", "line 1: undo takes on: undo"},
      {"lamp-test", "undo off\n", "line 1: undo takes on"},
      {"lamp-test", "field home_score\n", "line 1: field takes NAME VALUE"},
      {"countup-console", "field home_score 100\n",
       "line 1: field home_score takes 0..99: field home_score 100"},
      {"countup-console", "tick\nfield attack_seconds 3\n",
       "line 2: field attack_seconds: the program's match record has no such field"},
  };
  for (const Refused& row : cases) {
    SCOPED_TRACE(row.script);
    const SimulationResult run = simulate(row.program, row.script);
    EXPECT_EQ(run.status, simulation_bad_input);
    EXPECT_EQ(run.errors.rfind(row.message, 0), 0u) << run.errors;
    EXPECT_EQ(run.trace, "") << "nothing runs";
  }
}

}  // namespace
}  // namespace sb::testing
