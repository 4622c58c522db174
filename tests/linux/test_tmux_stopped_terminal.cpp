// A terminal that nobody reads for five seconds (the tmux server stopped): every tick in that
// time runs on time, and the match clock loses nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <thread>

#include "program_runs.h"

namespace sb::tmux {
namespace {

constexpr long long tick_period_ns = 54'925'401;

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
  const long long stopped_at = monotonic_ns();
  ASSERT_EQ(kill(server, SIGSTOP), 0);
  std::this_thread::sleep_for(std::chrono::seconds(5));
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

}  // namespace
}  // namespace sb::tmux
