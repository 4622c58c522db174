// Every signal that would end a program, in each state of it (starting, idle, in a dialog, with
// the clock running): SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2 and SIGALRM get the same
// orderly end as "x" (the tick stopped, the port's exit values written last, the port released,
// the terminal's modes restored) and the exit status 128 + the signal; SIGPIPE is ignored; a
// crash signal still leaves the port's exit values last and the terminal's modes restored, and
// the process dies by that signal. The port is the logged stand-in.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

#include "program_runs.h"
#include "test_names.h"

namespace sb::tmux {
namespace {

enum class State { starting, idle, dialog_waiting, clock_running };

// Running or sleeping, not ended (a zombie waiting for its parent counts as ended).
bool process_alive(pid_t pid) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (stat.empty() || close == std::string::npos || stat.substr(close + 2, 1) == "Z")
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

struct SignalCase {
  const char* program;
  const char* port_status;  // the status register with the board's inputs at rest
  State state;
  int signal;
  std::vector<std::pair<char, int>> last_writes;  // the port's final writes
};

void PrintTo(const SignalCase& row, std::ostream* out) { *out << row.program; }

std::string state_name(State state) {
  switch (state) {
    case State::starting: return "starting";
    case State::idle: return "idle";
    case State::dialog_waiting: return "dialog";
    case State::clock_running: return "running";
  }
  return "?";
}

// How long the stand-in port holds the program in its start.
constexpr const char* held_claim = "SB_FAKE_PARPORT_CLAIM_MS=800";

RunOptions options_for(const SignalCase& c) {
  RunOptions options{"--speaker none", true, c.port_status};
  if (c.state == State::starting) options.environment = held_claim;
  return options;
}

// Brings the program into the state and makes sure it is there.
void enter_state(Session& session, const ProgramRun& run, const SignalCase& c) {
  if (c.state == State::starting) {
    // The stand-in's log is opened with the device: the program is now held in its claim.
    for (int attempt = 0; attempt < 250 && !std::filesystem::exists(session.folder() + "/port.log");
         ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(std::filesystem::exists(session.folder() + "/port.log"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return;
  }
  for (int attempt = 0; attempt < 250 && run.port_log().size() < 400; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GE(run.port_log().size(), 400u);  // two frames at least
  Screen screen;
  if (std::string(c.program) == "lamp-test") return;
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return contains(s, "KVARDEL"); }, screen));
  switch (c.state) {
    case State::starting:
    case State::idle: break;
    case State::dialog_waiting:
      // The minutes dialog waits for its first digit; "7" is not one, so it goes on waiting.
      session.press({"a", "p", "7"});
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      break;
    case State::clock_running:
      session.press({"a", "Space"});
      ASSERT_TRUE(session.wait_for(
          [](const Screen& s) { return columns(s, 5, 19, 3) == "\u2588\u2588\u2588"; }, screen));
      break;
  }
}

std::string case_name(const testing::TestParamInfo<SignalCase>& param) {
  return test::test_name(std::string(param.param.program) + "_" + state_name(param.param.state) +
                         "_" + sigabbrev_np(param.param.signal));
}

class SignalEnd : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalEnd, RunsTheOrderlyEnd) {
  const SignalCase& c = GetParam();
  Session session(80, 30);
  ProgramRun run(session, c.program, options_for(c));
  const pid_t pid = run.pid();
  ASSERT_GT(pid, 0);
  enter_state(session, run, c);
  ASSERT_EQ(kill(pid, c.signal), 0);
  Screen screen;
  EXPECT_EQ(run.wait_exit_status(screen), 128 + c.signal) << testing::PrintToString(screen);
  EXPECT_TRUE(run.modes_restored());

  const std::vector<PortWrite> log = run.port_log();
  // The release comes last, then the close; the exit values are the writes right before.
  ASSERT_GE(log.size(), 2 + c.last_writes.size());
  EXPECT_EQ(log[log.size() - 2].port, 'R');
  EXPECT_EQ(log[log.size() - 1].port, 'X');
  for (std::size_t i = 0; i < c.last_writes.size(); ++i) {
    const PortWrite& write = log[log.size() - 2 - c.last_writes.size() + i];
    EXPECT_EQ(write.port, c.last_writes[i].first) << i;
    EXPECT_EQ(write.value, c.last_writes[i].second) << i;
  }
}

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

std::vector<SignalCase> signal_cases() {
  std::vector<SignalCase> cases;
  for (int signal : ending_signals) {
    for (State state :
         {State::starting, State::idle, State::dialog_waiting, State::clock_running}) {
      // The horn edition also leaves its control port at 255, before the data port's 0.
      cases.push_back({"countup-horn-console", "6F", state, signal, {{'C', 0xFF}, {'D', 0x00}}});
    }
    for (State state : {State::starting, State::idle}) {
      cases.push_back({"lamp-test", "7F", state, signal, {{'D', 0x07}}});
    }
  }
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (State state : {State::idle, State::dialog_waiting, State::clock_running}) {
      cases.push_back({"countdown-console", "7F", state, signal, {{'D', 0x00}}});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEnd, testing::ValuesIn(signal_cases()), case_name);

class CrashSignal : public testing::TestWithParam<SignalCase> {};

// No orderly end is possible, but the board and the terminal are left at rest: the exit values
// are the port's last writes (the kernel releases the port with the process), the modes are
// restored, and the process dies by the signal, as the shell reports.
TEST_P(CrashSignal, LeavesThePortAndTheTerminalAtRestAndDiesByIt) {
  const SignalCase& c = GetParam();
  Session session(80, 30);
  ProgramRun run(session, c.program, options_for(c));
  const pid_t pid = run.pid();
  ASSERT_GT(pid, 0);
  enter_state(session, run, c);
  ASSERT_EQ(kill(pid, c.signal), 0);
  Screen screen;
  EXPECT_EQ(run.wait_exit_status(screen), 128 + c.signal) << testing::PrintToString(screen);
  EXPECT_TRUE(contains(screen, strsignal(c.signal))) << testing::PrintToString(screen);
  EXPECT_TRUE(run.modes_restored());

  const std::vector<PortWrite> log = run.port_log();
  ASSERT_GE(log.size(), c.last_writes.size());
  for (std::size_t i = 0; i < c.last_writes.size(); ++i) {
    const PortWrite& write = log[log.size() - c.last_writes.size() + i];
    EXPECT_EQ(write.port, c.last_writes[i].first) << i;
    EXPECT_EQ(write.value, c.last_writes[i].second) << i;
  }
  if (c.last_writes.empty()) {
    for (const PortWrite& write : log) EXPECT_TRUE(write.port != 'D' && write.port != 'C');
  }
}

std::vector<SignalCase> crash_cases() {
  std::vector<SignalCase> cases;
  for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
    // Held in the claim, the program has written nothing to the port and taken no terminal.
    cases.push_back({"countup-horn-console", "6F", State::starting, signal, {}});
    for (State state : {State::dialog_waiting, State::clock_running}) {
      cases.push_back({"countup-horn-console", "6F", state, signal, {{'C', 0xFF}, {'D', 0x00}}});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Crashes, CrashSignal, testing::ValuesIn(crash_cases()), case_name);

// A closed viewer or pipe must never end the match.
TEST(BrokenPipe, IsIgnoredAndTheMatchGoesOn) {
  Session session(80, 30);
  const SignalCase c{"countup-horn-console", "6F", State::clock_running, SIGPIPE, {}};
  ProgramRun run(session, c.program, options_for(c));
  ASSERT_GT(run.pid(), 0);
  enter_state(session, run, c);
  ASSERT_EQ(kill(run.pid(), SIGPIPE), 0);
  const std::size_t writes = run.port_log().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(process_alive(run.pid()));
  EXPECT_GT(run.port_log().size(), writes + 400) << "the board stopped getting frames";
  session.press({"x"});
  Screen screen;
  EXPECT_EQ(run.wait_exit_status(screen), 0);
}

TEST(LostTerminal, AClosedPaneEndsTheProgramWithThePortAtRest) {
  Session session(80, 30);
  ProgramRun run(session, "countup-horn-console", {"--speaker none", true, "6F"});
  ASSERT_GT(run.pid(), 0);
  Screen screen;
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return contains(s, "KVARDEL"); }, screen));
  session.kill_pane();
  std::vector<PortWrite> log;
  for (int attempt = 0; attempt < 150; ++attempt) {
    log = run.port_log();
    if (!log.empty() && log.back().port == 'X') break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[log.size() - 4].port, 'C');
  EXPECT_EQ(log[log.size() - 4].value, 0xFF);
  EXPECT_EQ(log[log.size() - 3].port, 'D');
  EXPECT_EQ(log[log.size() - 3].value, 0x00);
  EXPECT_EQ(log[log.size() - 2].port, 'R');
  EXPECT_EQ(log[log.size() - 1].port, 'X');
  EXPECT_FALSE(process_alive(run.pid()));  // the program is gone, its tick with it
}

TEST(QuitKey, LeavesTheExitValueLastAndReleasesThePort) {
  Session session(80, 30);
  ProgramRun run(session, "countup-horn-console", {"--speaker none", true, "6F"});
  Screen screen;
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return contains(s, "KVARDEL"); }, screen));
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0);
  const std::vector<PortWrite> log = run.port_log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3].port, 'D');
  EXPECT_EQ(log[log.size() - 3].value, 0x00);
  EXPECT_EQ(log[log.size() - 2].port, 'R');
  // The control port's 255 was written, and no frame followed the data port's 0.
  int last_control = -1;
  for (const PortWrite& write : log) {
    if (write.port == 'C') last_control = write.value;
  }
  EXPECT_EQ(last_control, 0xFF);
}

}  // namespace
}  // namespace sb::tmux

namespace sb::tmux {
namespace {

// Stopped from outside (kill -TSTP: Ctrl-Z is a key of the console) and brought back with the
// shell's fg, which continues it with SIGCONT: the shell had the terminal meanwhile and wrote on
// it, so once continued the program draws its whole screen again, the frame and the labels too,
// not only the cells that changed.
TEST(JobControl, AfterSigcontTheWholeScreenIsDrawnAgain) {
  Session session(80, 40);
  ProgramRun run(session, "countup-console", {"--speaker none", false, ""});
  Screen screen;
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return contains(s, "KVARDEL"); }, screen));
  const Screen before = session.capture();
  ASSERT_EQ(kill(run.pid(), SIGTSTP), 0);
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return contains(s, "Stopped"); }, screen))
      << testing::PrintToString(screen);
  session.type_line("clear");
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return !contains(s, "Stopped"); }, screen));
  session.type_line("fg");
  EXPECT_TRUE(session.wait_for(
      [&](const Screen& s) {
        // Every row of the console but the first, which shows the time of day.
        for (int row = 2; row <= 25; ++row) {
          if (columns(s, row, 1, 80) != columns(before, row, 1, 80)) return false;
        }
        return true;
      },
      screen))
      << testing::PrintToString(screen) << "\nbefore:\n"
      << testing::PrintToString(before);
  // The keys reach it again as keys (the shell had put the terminal in its own modes): "x" ends
  // it. The shell gave up the rest of its command line when the program stopped, so the end is
  // seen in the process, not in an exit status line.
  session.press({"x"});
  EXPECT_FALSE(process_alive(run.pid()));
}

}  // namespace
}  // namespace sb::tmux
