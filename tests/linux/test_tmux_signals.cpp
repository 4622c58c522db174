// SIGINT, SIGTERM and SIGHUP in each state of a program: the same orderly end as "x" (the tick
// stopped, the port's exit values written last, the port released, the terminal's modes
// restored) and the exit status 128 + the signal. The port is the logged stand-in.

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "program_runs.h"

namespace sb::tmux {
namespace {

enum class State { idle, dialog_waiting, clock_running };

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
  std::vector<std::pair<char, int>> last_writes;  // the port's final writes before the release
};

void PrintTo(const SignalCase& row, std::ostream* out) { *out << row.program; }

std::string state_name(State state) {
  switch (state) {
    case State::idle:
      return "idle";
    case State::dialog_waiting:
      return "dialog";
    case State::clock_running:
      return "running";
  }
  return "?";
}

class SignalEnd : public testing::TestWithParam<SignalCase> {};

// Brings the program into the state and makes sure it is there, its tick running.
void enter_state(Session& session, const ProgramRun& run, const SignalCase& c) {
  for (int attempt = 0; attempt < 250 && run.port_log().size() < 400; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GE(run.port_log().size(), 400u);  // two frames at least
  Screen screen;
  if (std::string(c.program) == "lamp-test") return;
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return contains(s, "KVARDEL"); }, screen));
  switch (c.state) {
    case State::idle:
      break;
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

TEST_P(SignalEnd, RunsTheOrderlyEnd) {
  const SignalCase& c = GetParam();
  Session session(80, 30);
  ProgramRun run(session, c.program, {"--speaker none", true, c.port_status});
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

std::vector<SignalCase> signal_cases() {
  std::vector<SignalCase> cases;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (State state : {State::idle, State::dialog_waiting, State::clock_running}) {
      // The horn edition also leaves its control port at 255, before the data port's 0.
      cases.push_back({"countup-horn-console", "6F", state, signal, {{'C', 0xFF}, {'D', 0x00}}});
      cases.push_back({"countdown-console", "7F", state, signal, {{'D', 0x00}}});
    }
    cases.push_back({"lamp-test", "7F", State::idle, signal, {{'D', 0x07}}});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEnd, testing::ValuesIn(signal_cases()),
                         [](const testing::TestParamInfo<SignalCase>& param) {
                           std::string name = std::string(param.param.program) + "_" +
                                              state_name(param.param.state) + "_" +
                                              std::to_string(param.param.signal);
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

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
