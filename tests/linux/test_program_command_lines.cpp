// Every program's command line: --help and --version, and whatever is refused before anything
// is drawn or written to the port, with exit status 2.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "program_runs.h"
#include "test_names.h"

namespace sb::tmux {
namespace {

// Each name serves as the program to run, as the word after "Usage: " in its help, and as the
// start of its version line.
constexpr const char* programs[] = {"countdown-console", "countup-console", "countup-horn-console",
                                    "countup-11-console", "lamp-test"};

struct ProgramExit {
  int status;
  std::string out;
  std::string err;
};

// Runs a program with standard input from /dev/null (no terminal).
ProgramExit run_program(const std::string& program, const std::string& arguments,
                        const std::string& environment = "") {
  // A writable array, because mkdtemp replaces the XXXXXX in place. Each run gets a folder of its
  // own, so runs in parallel do not mix their output.
  char folder[] = "/tmp/sb-cli-XXXXXX";
  const std::string f = mkdtemp(folder);
  // Both output streams go to files, so the only thing the shell itself prints is the exit status
  // from echo, and stoi can read it, for example "2" and a newline as 2. The environment text
  // stands in front of the program as a command prefix.
  const std::string status =
      shell_output(environment + " " + program_path(program) + " " + arguments + " </dev/null >" +
                   f + "/out 2>" + f + "/err; echo $?");
  // The files are read into strings before the folder is removed on the next line.
  ProgramExit outcome{std::stoi(status), read_text(f + "/out"), read_text(f + "/err")};
  shell_output("rm -rf " + quoted(f));
  return outcome;
}

struct CommandLineRefusal {
  const char* arguments;
  const char* message_part;  // what the message on standard error says
  bool bad_option = true;    // refused by the command line, not when the port is opened
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

class CommandLine : public testing::TestWithParam<const char*> {};

TEST_P(CommandLine, HelpAndVersionExitZero) {
  const std::string program = GetParam();
  const ProgramExit help = run_program(program, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: " + program), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--port"), std::string::npos);
  // Read on a terminal of 80 columns: no line wraps.
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
  }
  const ProgramExit version = run_program(program, "--version");
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 can match only at the very start, so the version line must begin with
  // the name and a space.
  EXPECT_EQ(version.out.rfind(program + " ", 0), 0u) << version.out;
}

TEST_P(CommandLine, RefusesWithExitTwoAndWritesNothing) {
  const std::string program = GetParam();
  const CommandLineRefusal refusals[] = {
    {"--frobnicate", "unknown option '--frobnicate'"},
    {"extra", "unknown option 'extra'"},
    {"--port lpt1", "unknown port \"lpt1\""},
    {"--speaker loud", "unknown speaker \"loud\""},
#if SB_HAS_WEB_VIEW
    {"--web nowhere", "--web needs ADDRESS:PORT"},
#else
    {"--web 8080", "this build has no web view"},
#endif
    {"--port ppdev:/dev/sb-no-such-port", "/dev/sb-no-such-port", false},
  };
  for (const CommandLineRefusal& refusal : refusals) {
    const ProgramExit outcome = run_program(program, refusal.arguments);
    EXPECT_EQ(outcome.status, 2) << refusal.arguments;
    EXPECT_NE(outcome.err.find(refusal.message_part), std::string::npos)
        << refusal.arguments << ": " << outcome.err;
    EXPECT_TRUE(outcome.out.empty()) << refusal.arguments << ": " << outcome.out;
    if (!refusal.bad_option) continue;
    // On a screen of 25 rows the reason stays in view: it and a pointer to --help, not the
    // whole usage.
    const std::vector<std::string> lines = lines_of(outcome.err);
    ASSERT_EQ(lines.size(), 2u) << refusal.arguments << ": " << outcome.err;
    EXPECT_EQ(lines[0].rfind(program + ": ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(refusal.message_part), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "Try '" + program + " --help' for the options.");
  }
}

TEST_P(CommandLine, WithoutATerminalStopsBeforeThePortIsWritten) {
  const std::string program = GetParam();
  char folder[] = "/tmp/sb-cli-XXXXXX";
  const std::string f = mkdtemp(folder);
  // The preloaded library plays the device and logs what is done to it. The port can therefore be
  // opened, and the run gets as far as the terminal check, which fails because standard input is
  // /dev/null.
  const ProgramExit outcome =
      run_program(program, "--port ppdev:/dev/sb-fake-parport",
                  "env LD_PRELOAD=" + std::string(SB_FAKE_PARPORT_LIBRARY) +
                      " SB_FAKE_PARPORT=/dev/sb-fake-parport SB_FAKE_PARPORT_LOG=" + f + "/log");
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find("terminal"), std::string::npos) << outcome.err;
  const std::string log = read_text(f + "/log");
  // The port was opened and released again, and not a byte was written to it.
  EXPECT_EQ(log.find(" D "), std::string::npos) << log;
  EXPECT_EQ(log.find(" C "), std::string::npos) << log;
  // The release entry proves that the log was really written; the two searches above would also
  // succeed on an empty one.
  EXPECT_NE(log.find(" R"), std::string::npos) << log;
  shell_output("rm -rf " + quoted(f));
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLine, testing::ValuesIn(programs), test::ByItsName());

}  // namespace
}  // namespace sb::tmux
