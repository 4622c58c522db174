// The notices of a tick that runs without what keeps it on time: a program started without the
// permission for real-time priority, or with too small a memlock limit, says so below the board
// with how to grant it, and says nothing where it has both.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <thread>

#include "program_runs.h"

namespace sb::tmux {
namespace {

// The console, the board's drawing and the notices below it.
constexpr int pane_columns = 80;
constexpr int pane_rows = 40;

// No RealtimeKit: the program's bus client finds no system bus there.
const std::string no_system_bus = "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/sb-no-bus";

// Whether a thread of this user may take SCHED_FIFO itself.
bool may_take_fifo() {
  bool allowed = false;
  std::thread probe([&] {
    sched_param parameters{};
    parameters.sched_priority = 11;
    allowed = pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters) == 0;
  });
  probe.join();
  return allowed;
}

// Starts the program under a limit, without the capability that would lift it (root loses it
// from its bounding set).
std::string under_limit(const std::string& limit, const std::string& capability) {
  const std::string runner = "prlimit " + limit;
  if (geteuid() != 0) return runner;
  return "setpriv --bounding-set=-" + capability + " " + runner;
}

std::string notice_row(const Screen& screen, const std::string& start) {
  for (const std::string& row : screen) {
    if (row.rfind(start, 0) == 0) return row;
  }
  return {};
}

struct Lack {
  const char* name;
  std::string runner;
  std::string notice_start;  // the notice's first words
};

void PrintTo(const Lack& lack, std::ostream* out) { *out << lack.name; }

class TickLacks : public testing::TestWithParam<Lack> {};

TEST_P(TickLacks, TheNoticeSaysWhatIsMissingAndHowToGrantIt) {
  const Lack& lack = GetParam();
  Session session(pane_columns, pane_rows);
  ProgramRun run(session, "countup-console",
                 {"--speaker none", false, "", "C.UTF-8", no_system_bus, lack.runner});
  Screen screen;
  // The console runs on beside the notice; the capture may come while a drawing is half
  // written, so wait for both.
  ASSERT_TRUE(session.wait_for(
      [&](const Screen& s) {
        return !notice_row(s, lack.notice_start).empty() &&
               columns(s, 25, 1, 18) == " KVARDEL , PC V2.0";
      },
      screen))
      << testing::PrintToString(screen);
  const std::string notice = notice_row(screen, lack.notice_start);
  // How to grant it: join the package's group, or read the manual page where there is none.
  EXPECT_TRUE(notice.find("scoreboard, log in again") != std::string::npos ||
              notice.find("see REAL-TIME PRIORITY in man countup-console") != std::string::npos)
      << notice;
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, TickLacks,
    testing::Values(
        // No rtprio limit, no CAP_SYS_NICE, and no RealtimeKit on the bus that is not there.
        Lack{"no_realtime", under_limit("--rtprio=0", "sys_nice"), "No real-time priority: "},
        Lack{"small_memlock", under_limit("--memlock=65536", "ipc_lock"),
             "Tick memory not locked: "}),
    [](const testing::TestParamInfo<Lack>& param) { return std::string(param.param.name); });

TEST(TickLacksNothing, NoNoticeWhereTheTickHasItsPriorityAndItsMemory) {
  if (!may_take_fifo()) GTEST_SKIP() << "this user may not take real-time priority";
  Session session(pane_columns, pane_rows);
  ProgramRun run(session, "countup-console",
                 {"--speaker none", false, "", "C.UTF-8", no_system_bus, ""});
  Screen screen;
  ASSERT_TRUE(session.wait_for(
      [](const Screen& s) { return columns(s, 25, 1, 18) == " KVARDEL , PC V2.0"; }, screen));
  // The notices would come once the tick has started.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  screen = session.capture();
  EXPECT_TRUE(notice_row(screen, "No real-time priority").empty())
      << testing::PrintToString(screen);
  EXPECT_TRUE(notice_row(screen, "Tick memory not locked").empty())
      << testing::PrintToString(screen);
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0);
}

}  // namespace
}  // namespace sb::tmux
