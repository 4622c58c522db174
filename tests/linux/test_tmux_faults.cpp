// Faults around a running program, as an operator in a tmux pane meets them: a terminal that
// cannot show the console, a port that fails in the middle of a match, memory that runs out for
// a host thread. Each time the program says what is wrong; the match goes on where it can.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "program_runs.h"

namespace sb::tmux {
namespace {

using namespace std::chrono_literals;

bool writes_nothing_to_the_port(const std::vector<PortWrite>& log) {
  for (const PortWrite& write : log) {
    if (write.port == 'D' || write.port == 'C') return false;
  }
  return true;
}

struct TerminalCase {
  const char* term;
  const char* message;
};

// Refused like a missing device: before anything is drawn or written to the port, exit 2.
TEST(TerminalType, ATerminalThatCannotPlaceTheCursorIsRefusedBeforeAnythingIsDrawn) {
  const TerminalCase cases[] = {
      {"dumb", "the terminal type 'dumb' cannot move the cursor"},
      {"sb-unknown-terminal", "the terminal type 'sb-unknown-terminal' is unknown here"},
  };
  for (const TerminalCase& c : cases) {
    SCOPED_TRACE(c.term);
    Session session(80, 30, c.term);
    ProgramRun run(session, "countup-horn-console", {"--speaker none", true, "6F"});
    Screen screen;
    EXPECT_EQ(run.wait_exit_status(screen), 2) << testing::PrintToString(screen);
    screen = session.capture_joined();
    EXPECT_TRUE(contains(screen, c.message)) << testing::PrintToString(screen);
    EXPECT_FALSE(contains(screen, "KVARDEL"));
    const std::vector<PortWrite> log = run.port_log();
    EXPECT_TRUE(writes_nothing_to_the_port(log));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().port, 'X');  // opened, released, closed
  }
}

// lamp-test draws nothing, so it needs no cursor.
TEST(TerminalType, LampTestRunsOnADumbTerminal) {
  Session session(80, 30, "dumb");
  ProgramRun run(session, "lamp-test", {"--speaker none", true, "7F"});
  for (int attempt = 0; attempt < 250 && run.port_log().size() < 400; ++attempt) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_GE(run.port_log().size(), 400U);
  session.press({"x"});
  Screen screen;
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
}

// The adapter pulled out after ten frames: every access fails from then on. The failures are
// counted and shown below the console while the match goes on, and stay on the terminal after
// the program.
TEST(PortFailure, IsShownWhileItLastsAndReportedAtTheEnd) {
  Session session(80, 40);
  RunOptions options{"--speaker none", true, "6F"};
  options.environment = "SB_FAKE_PARPORT_FAIL_AFTER=1940";
  ProgramRun run(session, "countup-console", options);
  Screen screen;
  const std::string notice = "port ppdev:/dev/sb-fake-parport: ";
  ASSERT_TRUE(session.wait_for(
      [&](const Screen& s) {
        return contains(s, notice) && contains(s, "accesses failed (the last: No such device)");
      },
      screen))
      << testing::PrintToString(screen);
  // The program goes on: keys still act on the console.
  session.press({"a", "F1"});
  EXPECT_TRUE(
      session.wait_for([](const Screen& s) { return columns(s, 12, 19, 3) == "  1"; }, screen))
      << testing::PrintToString(screen);
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0);
  screen = session.capture_joined();
  EXPECT_TRUE(contains(screen, "countup-console: " + notice)) << testing::PrintToString(screen);
  EXPECT_TRUE(run.modes_restored());
}

// Memory gone for the tick and the match file's saver: the saver stops and says so, the tick
// never even tries to allocate, the match goes on, and the last save at the end still works.
TEST(OutOfMemory, TheSaverStopsAndSaysSoTheTickNeverAllocatesTheMatchGoesOn) {
  Session session(80, 40);
  const std::string f = session.folder();
  const std::string no_memory = f + "/no-memory";
  RunOptions options{"--speaker none --resume " + f + "/match", false, ""};
  options.environment =
      "LD_PRELOAD=" + std::string(SB_FAILING_MALLOC_LIBRARY) +
      " SB_FAILING_MALLOC_THREADS=sb-tick,sb-saver SB_FAILING_MALLOC_WHILE=" + no_memory +
      " SB_FAILING_MALLOC_LOG=" + f + "/refused";
  ProgramRun run(session, "countup-console", options);
  Screen screen;
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return contains(s, "KVARDEL"); }, screen));
  session.press({"a", "Space"});
  ASSERT_TRUE(session.wait_for(
      [](const Screen& s) { return columns(s, 5, 19, 3) == "\u2588\u2588\u2588"; }, screen));
  std::ofstream(no_memory).close();
  session.press({"F1"});
  ASSERT_TRUE(session.wait_for(
      [](const Screen& s) {
        return contains(s, "out of memory; restart the program to save again");
      },
      screen))
      << testing::PrintToString(screen);
  // Two seconds of ticks with the clock running and a key, while the tick's thread has no memory.
  const Screen before = session.capture();
  session.press({"F1"});
  std::this_thread::sleep_for(2s);
  EXPECT_TRUE(
      session.wait_for([](const Screen& s) { return columns(s, 12, 19, 3) == "  2"; }, screen))
      << testing::PrintToString(screen);
  EXPECT_NE(columns(session.capture(), 1, 62, 18), columns(before, 1, 62, 18))
      << "the time of day stopped: no tick ran";
  std::filesystem::remove(no_memory);

  const std::string refused = read_text(f + "/refused");
  EXPECT_NE(refused.find("sb-saver\n"), std::string::npos) << refused;
  EXPECT_EQ(refused.find("sb-tick"), std::string::npos) << "the tick allocated: " << refused;

  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
  screen = session.capture_joined();
  EXPECT_TRUE(contains(screen, "saving stopped for lack of memory"))
      << testing::PrintToString(screen);
  const std::string saved = read_text(f + "/match");
  EXPECT_NE(saved.find("ended 1\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("field home_score 2\n"), std::string::npos) << saved;
}

// Memory gone for the feed's threads (the watcher, the match log, the broker link) and the
// recording's: each stops and says so, as the web view and the saver do, and the match goes on
// to its end with "x", exit status 0.
TEST(OutOfMemory, TheFeedTheLogAndTheRecordingStopAndSaySoTheMatchGoesOn) {
  Session session(80, 40);
  const std::string f = session.folder();
  const std::string no_memory = f + "/no-memory";
  RunOptions options{"--speaker none --log " + f + "/log --record " + f + "/rec" +
                         " --feed mqtt://127.0.0.1:9/court1",
                     false, ""};
  options.environment =
      "LD_PRELOAD=" + std::string(SB_FAILING_MALLOC_LIBRARY) +
      " SB_FAILING_MALLOC_THREADS=sb-events,sb-log,sb-link,sb-record SB_FAILING_MALLOC_WHILE=" +
      no_memory + " SB_FAILING_MALLOC_LOG=" + f + "/refused";
  ProgramRun run(session, "countup-console", options);
  Screen screen;
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return contains(s, "KVARDEL"); }, screen));
  session.press({"a"});
  std::ofstream(no_memory).close();
  // Each point reaches the console while the threads have no memory.
  for (const char* score : {"  1", "  2", "  3"}) {
    session.press({"F1"});
    ASSERT_TRUE(session.wait_for(
        [score](const Screen& s) { return columns(s, 12, 19, 3) == score; }, screen))
        << testing::PrintToString(screen);
  }
  ASSERT_TRUE(session.wait_for(
      [](const Screen& s) {
        return contains(s, "record stopped: out of memory") &&
               contains(s, "the match log stopped: out of memory") &&
               contains(s, "the feed stopped: out of memory");
      },
      screen, 8s))
      << testing::PrintToString(Screen(screen.begin() + 25, screen.end()));
  const std::string refused = read_text(f + "/refused");
  for (const char* thread : {"sb-events\n", "sb-record\n"}) {
    EXPECT_NE(refused.find(thread), std::string::npos) << thread << refused;
  }
  std::filesystem::remove(no_memory);
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
}

// Every feature's thread held in a call that does not come back: the saver, the match log and
// the recording in writes to a disk that stopped answering, the broker link in a name lookup.
// The end waits at most 1.5 s for each feature, says which did not finish, and the program
// ends with "x" as always.
TEST(StuckCalls, TheEndWaitsAtMostOneAndAHalfSecondsForEachFeature) {
  Session session(80, 60);
  const std::string f = session.folder();
  const std::string disk = f + "/disk";
  std::filesystem::create_directory(disk);
  const std::string stuck = f + "/stuck";
  RunOptions options{"--speaker none --resume " + disk + "/match --log " + disk + "/log" +
                         " --record " + disk + "/rec --feed mqtt://sb-stuck.invalid/court1",
                     false, ""};
  options.environment = "LD_PRELOAD=" + std::string(SB_STUCK_CALLS_LIBRARY) +
                        " SB_STUCK_DIR=" + disk + " SB_STUCK_WHILE=" + stuck +
                        " SB_STUCK_HOST=sb-stuck.invalid";
  ProgramRun run(session, "countup-console", options);
  Screen screen;
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return contains(s, "KVARDEL"); }, screen));
  std::ofstream(stuck).close();
  session.press({"a", "F1", "F5"});
  std::this_thread::sleep_for(1500ms);  // every thread is in its call now
  const auto pressed = std::chrono::steady_clock::now();
  session.press({"x"});
  EXPECT_TRUE(session.wait_for([](const Screen& s) { return contains(s, "EXIT=0"); }, screen, 12s))
      << testing::PrintToString(screen);
  const auto took = std::chrono::steady_clock::now() - pressed;
  std::filesystem::remove(stuck);
  // Four features wait (the recording, the feed, the match log, the match file), 1.5 s each at
  // most; the rest is the margin of a loaded machine.
  EXPECT_LT(took, 8s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
  std::cout << "end with every feature stuck: "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
  screen = session.capture_joined();
  for (const char* said : {"record: ", "match log: the disk did not answer within 1500 ms",
                           "the last save did not finish: the disk did not answer within 1500 ms",
                           "feed: the broker link's call did not come back within 1500 ms"}) {
    EXPECT_TRUE(contains(screen, said)) << said << testing::PrintToString(screen);
  }
}

}  // namespace
}  // namespace sb::tmux
