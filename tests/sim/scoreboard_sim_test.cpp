// scoreboard-sim as a command: its arguments, its refusals and the layout of its dumps.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "programs/catalogue.h"
#include "simulator.h"
#include "tool_runner.h"

namespace sb::testing {
namespace {

TEST(ScoreboardSimCommand, AMalformedLineStopsTheRunNamingItsNumber) {
  struct AMalformedLineStopsTheRunNamingItsNumberCase {
    const char* script;
    int line;
  };
  const AMalformedLineStopsTheRunNamingItsNumberCase cases[] = {
      {"frobnicate\n", 1},
      {"tick\nfoo\n", 2},
      {"# a comment\n\n  \ntick 24:00:00.00\n", 4},
      {"time 12:00\n", 1},
      {"time 12:60:00.00\n", 1},
      {"tick 1 2\n", 1},
      {"ticks 5\n", 1},
      {"ticks -1 5\n", 1},
      {"key\n", 1},
      {"key a F9\n", 1},
      {"key 256\n", 1},
      {"buttons 16\n", 1},
      {"status 0x100\n", 1},
      {"keypad q\n", 1},
      {"date 2024 2 3\n", 1},
      {"date 2024 13 1 1\n", 1},
      {"date 2024 1 1 7\n", 1},
      {"tick\ntick\ndump\n", 3},
      {"dump everything\n", 1},
  };
  for (const AMalformedLineStopsTheRunNamingItsNumberCase& row : cases) {
    SCOPED_TRACE(row.script);
    const ToolRun run = run_scoreboard_sim_script({}, "lamp-test", row.script);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("line " + std::to_string(row.line) + ":"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << "nothing runs from a script with a malformed line";
  }
}

TEST(ScoreboardSimCommand, AnUnknownProgramIsRefusedWithTheNamesThereAre) {
  for (const char* name : {"countup", "lamp", "LAMP-TEST", ""}) {
    SCOPED_TRACE(name);
    const ToolRun run = run_scoreboard_sim({name}, "key x\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    for (const ProgramInfo& program : program_catalogue()) {
      EXPECT_NE(run.err.find(program.name), std::string::npos) << run.err;
    }
  }
}

TEST(ScoreboardSimCommand, AMissingScriptFileIsRefused) {
  const ToolRun run = run_scoreboard_sim({"lamp-test", "/nonexistent/script.txt"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("/nonexistent/script.txt"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

TEST(ScoreboardSimCommand, UnknownOptionsAndExtraArgumentsAreRefused) {
  const std::vector<std::vector<std::string>> argument_lists = {
      {"--fast", "lamp-test"}, {"lamp-test", "a", "b"}, {}};
  for (const auto& arguments : argument_lists) {
    const ToolRun run = run_scoreboard_sim(arguments, "key x\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage"), std::string::npos) << run.err;
  }
}

TEST(ScoreboardSimCommand, HelpListsTheEventsAndEveryProgram) {
  const ToolRun run = run_scoreboard_sim({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* word :
       {"usage", "--no-port", "date", "time", "tick", "ticks", "key", "buttons", "status", "keypad",
        "dump board", "dump screen", "dump attrs", "dump state"}) {
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
  }
  for (const ProgramInfo& program : program_catalogue()) {
    EXPECT_NE(run.out.find(program.name), std::string::npos) << program.name;
  }
}

TEST(ScoreboardSimCommand, VersionNamesTheToolAndItsVersion) {
  const ToolRun run = run_scoreboard_sim({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "scoreboard-sim " SB_VERSION "\n");
  EXPECT_EQ(run.err, "");
}

// The number of code points in a UTF-8 text.
size_t code_points(const std::string& text) {
  size_t count = 0;
  for (char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

TEST(ScoreboardSimCommand, ScreenAndAttributeDumpsHaveTwentyFiveRowsOfEighty) {
  for (const ProgramInfo& program : program_catalogue()) {
    SCOPED_TRACE(program.name);
    const ToolRun run =
        run_scoreboard_sim_script({"--no-port"}, program.name, "tick\ndump screen\ndump attrs\n");
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> screen_rows;
    std::vector<std::string> attribute_rows;
    for (const std::string& line : lines_of(run.out)) {
      if (line.rfind("screen ", 0) == 0) screen_rows.push_back(line);
      if (line.rfind("attrs ", 0) == 0) attribute_rows.push_back(line);
    }
    ASSERT_EQ(screen_rows.size(), 25u);
    ASSERT_EQ(attribute_rows.size(), 25u);
    for (const std::string& row : screen_rows) {
      EXPECT_EQ(row.substr(0, 8), "screen |");
      EXPECT_EQ(row.back(), '|');
      EXPECT_EQ(code_points(row), 8u + 80u + 1u) << row;
    }
    for (const std::string& row : attribute_rows) {
      EXPECT_EQ(row.size(), 6u + 160u) << row;
      EXPECT_EQ(row.find_first_not_of("0123456789ABCDEF", 6), std::string::npos) << row;
    }
  }
}

TEST(ScoreboardSimCommand, BoardDumpHasOneByteForEveryPosition) {
  for (const ProgramInfo& program : program_catalogue()) {
    SCOPED_TRACE(program.name);
    const ToolRun run = run_scoreboard_sim_script({"--no-port"}, program.name, "dump board\n");
    const std::vector<std::string> lines = lines_of(run.out);
    std::string board_line;
    for (const std::string& line : lines) {
      if (line.rfind("board", 0) == 0) board_line = line;
    }
    std::string expected = "board";
    for (int position = 0; position < program.board.positions; ++position) expected += " 00";
    EXPECT_EQ(board_line, expected);
  }
}

// A script that is no file (a FIFO would wait for a writer, a device never ends) is refused at
// once. The FIFO gets a writer after three seconds, so that a tool that waits still ends.
TEST(ScoreboardSimCommand, AScriptThatIsNotARegularFileIsRefusedAtOnce) {
  const std::string folder = temporary_file("");
  std::filesystem::remove(folder);
  std::filesystem::create_directory(folder);
  const std::string fifo = folder + "/script";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  const auto started = std::chrono::steady_clock::now();
  const ToolRun run = run_scoreboard_sim({"lamp-test", fifo});
  const auto took = std::chrono::steady_clock::now() - started;
  writer.join();
  EXPECT_LT(took, std::chrono::seconds(2));
  EXPECT_EQ(run.status, simulation_bad_input);
  EXPECT_NE(run.err.find("is a FIFO, not a regular file"), std::string::npos) << run.err;
  const std::string zero = folder + "/zero";
  if (::mknod(zero.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0) {
    const ToolRun endless = run_scoreboard_sim({"lamp-test", zero});
    EXPECT_EQ(endless.status, simulation_bad_input);
    EXPECT_NE(endless.err.find("is a character device, not a regular file"), std::string::npos)
        << endless.err;
  }
  std::filesystem::remove_all(folder);
}

// One short line may ask for years of ticks (and terabytes of trace): a script that runs more
// ticks than --max-ticks allows (two million, some thirty hours of the PC's timer, by default)
// is refused before anything runs.
TEST(ScoreboardSimCommand, AScriptOfMoreTicksThanAllowedIsRefusedBeforeItRuns) {
  const ToolRun huge = run_scoreboard_sim_script({}, "lamp-test", "ticks 100000000 5\n");
  EXPECT_EQ(huge.status, simulation_bad_input);
  EXPECT_NE(huge.err.find("line 1: the script runs more than 2000000 ticks (--max-ticks)"),
            std::string::npos)
      << huge.err;
  EXPECT_TRUE(huge.out.empty());
  const ToolRun over =
      run_scoreboard_sim_script({"--max-ticks", "10"}, "lamp-test", "ticks 6 5\ntick\nticks 4 5\n");
  EXPECT_EQ(over.status, simulation_bad_input);
  EXPECT_NE(over.err.find("line 3: the script runs more than 10 ticks (--max-ticks)"),
            std::string::npos)
      << over.err;
  const ToolRun within =
      run_scoreboard_sim_script({"--max-ticks", "10"}, "lamp-test", "ticks 6 5\nticks 4 5\n");
  EXPECT_EQ(within.status, simulation_ok) << within.err;
}

}  // namespace
}  // namespace sb::testing
