// The proof of --record: every program runs in a tmux pane as an operator runs it, with the
// logged stand-in port, whose status register is the board's (its keypad, or its push buttons,
// pressed by the test) and a whole scripted match typed into it: points, fouls, start and stop,
// entries, the period, the time of day, the board's inputs, Ctrl-Z with --undo, "x". The port
// writes the stand-in logged, and those of `scoreboard-sim PROGRAM FILE` replaying the recording,
// must be the same byte for byte; the recording with one byte changed must not give them.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_runs.h"
#include "test_names.h"
#include "text_streams.h"

namespace sb::tmux {
namespace {

enum class Inputs { none, keypad, buttons };

struct RecordedProgram {
  const char* name;
  Inputs inputs;
  const char* last_minute;  // of the period: the minute before the count-up limit, or 0
};

void PrintTo(const RecordedProgram& program, std::ostream* out) { *out << program.name; }

void pause(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The board's inputs as the stand-in reads them, written whole in one rename.
void set_inputs(const std::string& folder, const std::string& words) {
  const std::string path = folder + "/inputs";
  {
    std::ofstream file(path + ".new");
    file << words << '\n';
  }
  std::rename((path + ".new").c_str(), path.c_str());
}

std::vector<std::string> logged_writes(const ProgramRun& run) {
  std::vector<std::string> writes;
  for (const PortWrite& write : run.port_log()) {
    if (write.port != 'D' && write.port != 'C') continue;
    char text[8];
    std::snprintf(text, sizeof text, "%c %02X", write.port, write.value);
    writes.emplace_back(text);
  }
  return writes;
}

std::vector<std::string> replayed_writes(const std::string& program, const std::string& script) {
  std::vector<std::string> writes;
  std::istringstream trace(simulate(program, script).trace);
  for (std::string line; std::getline(trace, line);) {
    if (line.size() == 4 && (line[0] == 'D' || line[0] == 'C') && line[1] == ' ') {
      writes.push_back(line);
    }
  }
  return writes;
}

// The recording with one byte changed: a console's first F1 made an F2, lamp-test's "x" a "y".
std::string with_one_byte_changed(std::string script, bool console) {
  const std::size_t at = console ? script.find(" F1") + 2 : script.rfind("key x") + 4;
  script[at] = console ? '2' : 'y';
  return script;
}

// Presses and releases on the board: keypad home +1 and start (stop), or the horn button held
// and the start button held for some ticks (it starts and stops on every one).
void press_board_inputs(Session& session, Inputs inputs) {
  const std::string& folder = session.folder();
  if (inputs == Inputs::keypad) {
    for (const char* keys : {"keypad 0x7F", "keypad 0xFF", "keypad 0xFD", "keypad 0xFF"}) {
      set_inputs(folder, keys);
      pause(250);
    }
  } else if (inputs == Inputs::buttons) {
    set_inputs(folder, "buttons 4");
    pause(300);
    set_inputs(folder, "buttons 2");
    pause(150);
    set_inputs(folder, "buttons 0");
    pause(300);
  }
}

class RecordedMatch : public testing::TestWithParam<RecordedProgram> {};

TEST_P(RecordedMatch, ReplaysToTheSamePortWritesByteForByte) {
  const RecordedProgram& p = GetParam();
  const bool console = std::string(p.name) != "lamp-test";
  Session session(80, 32);
  const std::string recording = session.folder() + "/match.rec";
  set_inputs(session.folder(), p.inputs == Inputs::keypad ? "keypad 0xFF" : "buttons 0");
  std::string environment = "SB_FAKE_PARPORT_INPUTS=" + session.folder() + "/inputs";
  if (p.inputs == Inputs::keypad) environment += " SB_FAKE_PARPORT_KEYPAD=1";
  ProgramRun run(session, p.name,
                 {"--speaker none --undo --record " + recording, true, "", "C.UTF-8", environment});
  Screen screen;
  if (console) {
    ASSERT_TRUE(session.wait_for([](const Screen& s) { return contains(s, "KVARDEL"); }, screen))
        << testing::PrintToString(screen);
    // The first half: points, a wrong one taken back, entries while the clock runs.
    session.press({"a", "F1", "F5", "Space"});
    pause(700);
    session.press({"F2", "C-z", "p", "1", "2", "m", "3", "0"});
    pause(600);
    press_board_inputs(session, p.inputs);
    session.press({"F4", "F8", "Space"});
    pause(300);
    // The end of the half: the clock runs out (countdown) or into its limit (count-up), the
    // horn sounds, the next period begins.
    const std::string minute = p.last_minute;
    const bool countdown = minute == "00";
    session.press({"p", minute.substr(0, 1), minute.substr(1, 1), "m", countdown ? "0" : "5",
                   countdown ? "1" : "9", "Space"});
    pause(1600);
    // At 0:00 of the next period the count-up limit switches there and back.
    session.press({"f", "h", "h", "F3", "F7", "i"});
    pause(500);
    session.press({"i", "Enter", "k", "C-z", "C-z", "Space"});
    pause(600);
  } else {
    pause(800);
    session.press({"a", "F1", "C-z"});
    pause(400);
  }
  session.press({"x"});
  ASSERT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);

  const std::string script = read_text(recording);
  const std::vector<std::string> real = logged_writes(run);
  const std::vector<std::string> replayed = replayed_writes(p.name, script);
  std::size_t ticks = 0;
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) ticks += line.rfind("tick", 0) == 0;
  std::cout << "record: " << p.name << ": " << ticks << " ticks, " << real.size()
            << " port writes, replay " << (real == replayed ? "identical" : "DIFFERENT") << "\n";
  EXPECT_GT(ticks, 20u);
  EXPECT_GT(real.size(), ticks * 178) << "every tick's frame was logged";
  EXPECT_TRUE(real == replayed) << real.size() << " writes logged, " << replayed.size()
                                << " replayed";
  EXPECT_FALSE(replayed_writes(p.name, with_one_byte_changed(script, console)) == real)
      << "a changed byte in the recording is caught";
  if (console) {
    // The match went through the end of its first period into the second.
    const std::string state = simulate(p.name, script + "dump state\n").trace;
    EXPECT_NE(state.find(" period=2 "), std::string::npos) << state.substr(state.rfind("state"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, RecordedMatch,
    testing::Values(RecordedProgram{"countdown-console", Inputs::buttons, "00"},
                    RecordedProgram{"countup-console", Inputs::keypad, "29"},
                    RecordedProgram{"countup-horn-console", Inputs::keypad, "19"},
                    RecordedProgram{"countup-11-console", Inputs::none, "19"},
                    RecordedProgram{"lamp-test", Inputs::none, ""}),
    [](const testing::TestParamInfo<RecordedProgram>& param_info) {
      return test::test_name(param_info.param.name);
    });

// The recording on a disk that fills in the middle of a line (100 bytes of room left), with the
// full-disk stand-in: when the disk clears during the match the cut line is completed and the
// replay is exact, and said to be; when it is still full at the end the file ends on a whole
// line, replays up to there, and the exit report says what was lost.
struct FullDiskCase {
  const char* what;
  bool clears;
};

void PrintTo(const FullDiskCase& c, std::ostream* out) { *out << c.what; }

class RecordOnAFullDisk : public testing::TestWithParam<FullDiskCase> {};

TEST_P(RecordOnAFullDisk, EndsOnAWholeLineAndIsCalledExactOnlyWhenNothingWasLost) {
  const FullDiskCase& c = GetParam();
  Session session(80, 40);
  const std::string folder = session.folder() + "/disk";
  std::filesystem::create_directory(folder);
  const std::string recording = folder + "/match.rec";
  const std::string full = session.folder() + "/full";
  ProgramRun run(session, "countup-console",
                 {"--speaker none --record " + recording, true, "", "C.UTF-8",
                  "LD_PRELOAD=" + std::string(SB_FAKE_PARPORT_LIBRARY) + ":" +
                      SB_FULL_DISK_LIBRARY + " SB_FULL_DISK_DIR=" + folder +
                      " SB_FULL_DISK_WHILE=" + full + " SB_FULL_DISK_ROOM=100"});
  Screen screen;
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return contains(s, "KVARDEL"); }, screen))
      << testing::PrintToString(screen);
  for (const char* key : {"a", "F1", "Space", "F5", "F1", "F4", "Space", "F8", "F5"}) {
    session.press({key});
    pause(150);
  }
  std::ofstream(full).close();
  session.press({"F5", "F2"});
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return contains(s, "cannot write"); }, screen))
      << testing::PrintToString(screen);
  if (c.clears) {
    std::filesystem::remove(full);
    session.press({"F6"});
    ASSERT_TRUE(
        session.wait_for([](const Screen& s) { return !contains(s, "cannot write"); }, screen));
  }
  session.press({"x"});
  ASSERT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
  screen = session.capture_joined();
  const std::string script = read_text(recording);
  ASSERT_FALSE(script.empty());
  EXPECT_EQ(script.back(), '\n') << "the file ends on a whole line";
  const SimulationResult replay = simulate("countup-console", script);
  EXPECT_EQ(replay.status, 0) << replay.errors;
  if (c.clears) {
    EXPECT_TRUE(logged_writes(run) == replayed_writes("countup-console", script));
    EXPECT_TRUE(contains(screen, "replay it with: scoreboard-sim countup-console"))
        << testing::PrintToString(screen);
    EXPECT_FALSE(contains(screen, "NOT an exact replay")) << testing::PrintToString(screen);
  } else {
    EXPECT_TRUE(contains(screen, "is NOT an exact replay")) << testing::PrintToString(screen);
    EXPECT_NE(script.find("# the recording stops here"), std::string::npos) << script;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordOnAFullDisk,
                         testing::Values(FullDiskCase{"clears", true},
                                         FullDiskCase{"stays_full", false}),
                         [](const testing::TestParamInfo<FullDiskCase>& param_info) {
                           return std::string(param_info.param.what);
                         });

}  // namespace
}  // namespace sb::tmux
