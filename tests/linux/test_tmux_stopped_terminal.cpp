// A terminal that nobody reads for five seconds (the tmux server stopped, its output buffer
// full, so that the terminal thread's writes block): every tick in that time runs on time, and
// the match clock loses nothing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <thread>

#include "program_runs.h"

namespace sb::tmux {
namespace {

constexpr long long tick_period_ns = 54'925'401;

// Fills the terminal's output buffer with NUL bytes (which the terminal ignores) until nothing
// more goes in, so that the program's next write to the terminal blocks.
void fill_output_buffer(const std::string& tty) {
  const int fd = open(tty.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
  ASSERT_GE(fd, 0) << tty;
  const std::vector<char> nuls(4096, '\0');
  for (int refused = 0; refused < 3;) {
    if (write(fd, nuls.data(), nuls.size()) > 0) {
      refused = 0;
    } else {
      ++refused;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  close(fd);
}

// Whether a thread of the process waits in a write to its standard output.
bool blocked_in_terminal_write(pid_t pid) {
  const std::string tasks = shell_output("ls /proc/" + std::to_string(pid) + "/task");
  std::istringstream ids(tasks);
  for (std::string id; ids >> id;) {
    std::istringstream call(read_text("/proc/" + std::to_string(pid) + "/task/" + id + "/syscall"));
    long number = -1;
    std::string first_argument;
    call >> number >> first_argument;
    if (number == SYS_write && first_argument == "0x1") return true;
  }
  return false;
}

// The times at which the latch line rose: one per tick, at the end of its frame.
std::vector<long long> latch_times(const std::vector<PortWrite>& log) {
  std::vector<long long> times;
  int previous = 0;
  for (const PortWrite& write : log) {
    if (write.port != 'D') continue;
    if ((write.value & 0x02) != 0 && (previous & 0x02) == 0) times.push_back(write.ns);
    previous = write.value;
  }
  return times;
}

long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// The match clock in the clock box, in seconds.
int clock_seconds(const Screen& screen) {
  const std::string box = columns(screen, 5, 38, 7);  // "MM :  S" with blanks for padding
  return std::stoi(box.substr(0, 2)) * 60 + std::stoi(box.substr(5, 2));
}

TEST(StoppedTerminal, TicksKeepTimeAndTheMatchClockLosesNothing) {
  Session session(80, 30);
  ProgramRun run(session, "countup-console", {"--speaker none", true, "6F"});
  Screen screen;
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return contains(s, "KVARDEL"); }, screen));
  session.press({"a", "Space"});
  ASSERT_TRUE(session.wait_for(
      [](const Screen& s) { return columns(s, 5, 19, 3) == "\u2588\u2588\u2588"; }, screen));
  // Take the clock's reading at the moment it turns a second, to measure from there.
  const int first_shown = clock_seconds(screen);
  ASSERT_TRUE(
      session.wait_for([&](const Screen& s) { return clock_seconds(s) != first_shown; }, screen));
  const long long clock_turned = monotonic_ns();
  const int turned_shown = clock_seconds(screen);

  const pid_t server = session.server_pid();
  ASSERT_GT(server, 0);
  const std::string tty = session.pane_tty();  // asked while the server still answers
  const long long stopped_at = monotonic_ns();
  ASSERT_EQ(kill(server, SIGSTOP), 0);
  fill_output_buffer(tty);
  std::this_thread::sleep_for(std::chrono::seconds(5));
  // The terminal thread is stuck in its write: the case the tick must not notice.
  EXPECT_TRUE(blocked_in_terminal_write(run.pid()));
  const long long resumed_at = monotonic_ns();
  ASSERT_EQ(kill(server, SIGCONT), 0);

  const long long clock_stopped = monotonic_ns();
  session.press({"Space"});
  ASSERT_TRUE(session.wait_for(
      [](const Screen& s) { return columns(s, 5, 58, 3) == "\u2588\u2588\u2588"; }, screen));
  const int shown_seconds = clock_seconds(screen) - turned_shown;
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0);

  // Every tick while nobody read the terminal: no gap longer than a period and a half, and the
  // count a steady tick gives.
  std::vector<long long> during;
  for (long long at : latch_times(run.port_log())) {
    if (at >= stopped_at && at <= resumed_at) during.push_back(at);
  }
  const long long window = resumed_at - stopped_at;
  EXPECT_GE(static_cast<long long>(during.size()), window / tick_period_ns - 1);
  EXPECT_LE(static_cast<long long>(during.size()), window / tick_period_ns + 1);
  long long longest_gap = 0;
  for (std::size_t i = 1; i < during.size(); ++i) {
    EXPECT_LT(during[i] - during[i - 1], tick_period_ns * 3 / 2) << i;
    longest_gap = std::max(longest_gap, during[i] - during[i - 1]);
  }
  RecordProperty("ticks_while_stopped", static_cast<int>(during.size()));
  RecordProperty("longest_tick_gap_us", static_cast<int>(longest_gap / 1000));

  // From the turn of a second to the stopping space the clock ran as long as the test's own
  // time says: whole seconds shown, the turn seen a little late, the stop taking a tick.
  const double ran_s = static_cast<double>(clock_stopped - clock_turned) / 1e9;
  EXPECT_GE(ran_s, 5.0);
  EXPECT_GE(shown_seconds, static_cast<int>(ran_s) - 1) << ran_s;
  EXPECT_LE(static_cast<double>(shown_seconds), ran_s + 0.5) << ran_s;
}

TEST(StoppedTerminal, ASignalStillEndsTheProgramInOrder) {
  Session session(80, 30);
  ProgramRun run(session, "countup-horn-console", {"--speaker none", true, "6F"});
  Screen screen;
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return contains(s, "KVARDEL"); }, screen));
  const pid_t server = session.server_pid();
  const std::string tty = session.pane_tty();
  ASSERT_EQ(kill(server, SIGSTOP), 0);
  fill_output_buffer(tty);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(kill(run.pid(), SIGTERM), 0);

  // With the terminal thread stuck in its write, the end goes on without it: the port is at
  // rest and released while nobody reads the terminal yet.
  std::vector<PortWrite> log;
  for (int attempt = 0; attempt < 200; ++attempt) {
    log = run.port_log();
    if (!log.empty() && log.back().port == 'X') break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log.back().port, 'X');
  EXPECT_EQ(log[log.size() - 2].port, 'R');
  EXPECT_EQ(log[log.size() - 3].port, 'D');
  EXPECT_EQ(log[log.size() - 3].value, 0x00);
  EXPECT_EQ(log[log.size() - 4].port, 'C');
  EXPECT_EQ(log[log.size() - 4].value, 0xFF);

  ASSERT_EQ(kill(server, SIGCONT), 0);
  EXPECT_EQ(run.wait_exit_status(screen), 128 + SIGTERM) << testing::PrintToString(screen);
  EXPECT_TRUE(run.modes_restored());
}

}  // namespace
}  // namespace sb::tmux
