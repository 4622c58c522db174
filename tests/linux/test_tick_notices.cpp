// What the operator reads when the tick lacks real-time priority or its locked memory, and that
// it reads nothing when the tick has both.

#include <gtest/gtest.h>

#include "tick/tick_notices.h"

namespace sb {
namespace {

RealtimeGrant granted(RealtimeWay way) {
  RealtimeGrant grant;
  grant.way = way;
  grant.priority = 11;
  return grant;
}

struct Advice {
  const char* name;
  GrantAdvice advice;
  const char* how;  // the notice's advice
};

void PrintTo(const Advice& advice, std::ostream* out) { *out << advice.name; }

class Notices : public testing::TestWithParam<Advice> {};

TEST_P(Notices, SayWhatIsMissingAndHowToGrantIt) {
  const Advice& a = GetParam();
  EXPECT_EQ(realtime_notice(RealtimeGrant{}, a.advice),
            std::string("No real-time priority: ") + a.how);
  MemoryLock partly;
  partly.wanted_bytes = 5 << 20;
  partly.locked_bytes = 60 << 10;
  partly.limit_bytes = 64 << 10;
  EXPECT_EQ(memory_notice(partly, true, a.advice), std::string("Tick memory not locked: ") + a.how);
  for (const std::string& notice :
       {realtime_notice(RealtimeGrant{}, a.advice), memory_notice(partly, true, a.advice)}) {
    EXPECT_LE(notice.size(), 80u) << notice;  // one line of the terminal
  }
}

INSTANTIATE_TEST_SUITE_P(
    Machines, Notices,
    testing::Values(
        // The package's group is there: join it.
        Advice{"not_in_group",
               {"countup-console", "club", true, false},
               "sudo adduser club scoreboard, log in again"},
        // No package, or a member whose limits are not in force: the manual page says more.
        Advice{"no_group",
               {"countup-console", "club", false, false},
               "see REAL-TIME PRIORITY in man countup-console"},
        Advice{"in_group",
               {"countup-horn-console", "club", true, true},
               "see REAL-TIME PRIORITY in man countup-horn-console"}),
    [](const testing::TestParamInfo<Advice>& param) { return std::string(param.param.name); });

TEST(Notices, NoneWhenTheTickHasBoth) {
  const GrantAdvice advice{"countup-console", "club", true, false};
  EXPECT_EQ(realtime_notice(granted(RealtimeWay::scheduler), advice), "");
  EXPECT_EQ(realtime_notice(granted(RealtimeWay::realtimekit), advice), "");
  MemoryLock all;
  all.wanted_bytes = all.locked_bytes = 5 << 20;
  all.limit_bytes = UINT64_MAX;
  EXPECT_EQ(memory_notice(all, true, advice), "");
  // The tick thread's stack counts as well.
  EXPECT_EQ(memory_notice(all, false, advice),
            "Tick memory not locked: sudo adduser club scoreboard, log in again");
}

}  // namespace
}  // namespace sb
