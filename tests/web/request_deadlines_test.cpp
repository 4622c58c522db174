#include "web/request_deadlines.h"

#include <gtest/gtest.h>

#include <vector>

namespace sb::web {
namespace {

using namespace std::chrono_literals;
using Clock = RequestDeadlines::Clock;

std::vector<int> expire_at(RequestDeadlines& deadlines, Clock::time_point now) {
  std::vector<int> cut;
  deadlines.expire(now, [&](int fd) { cut.push_back(fd); });
  return cut;
}

// Requests that arrive whole, or connections that close, in any order among the pending ones,
// never reach their deadline; the others are cut once each, oldest first, and every slot comes
// back for a later connection.
TEST(RequestDeadlines, OnlyRequestsStillIncompleteAtTheirDeadlineAreCutEachOnce) {
  const Clock::time_point t0{};
  RequestDeadlines deadlines(4, 100ms);
  auto* a = deadlines.opened(10, t0);
  auto* b = deadlines.opened(11, t0 + 10ms);
  auto* c = deadlines.opened(12, t0 + 20ms);
  auto* d = deadlines.opened(13, t0 + 30ms);
  ASSERT_TRUE(a && b && c && d);
  EXPECT_EQ(deadlines.opened(14, t0 + 40ms), nullptr) << "every slot is taken";
  EXPECT_EQ(deadlines.until_next(t0 + 40ms), 60ms);

  deadlines.completed(b);  // in the middle of the list
  deadlines.closed(d);     // at its end
  EXPECT_EQ(expire_at(deadlines, t0 + 99ms), std::vector<int>{});
  EXPECT_EQ(expire_at(deadlines, t0 + 125ms), (std::vector<int>{10, 12}));
  EXPECT_EQ(expire_at(deadlines, t0 + 1s), std::vector<int>{});
  EXPECT_EQ(deadlines.cut_so_far(), 2u);
  EXPECT_EQ(deadlines.until_next(t0 + 1s), std::nullopt);

  // Cut connections close later; a completed one closes too. All four slots serve again.
  deadlines.closed(a);
  deadlines.closed(c);
  deadlines.closed(b);
  std::vector<RequestDeadlines::Slot*> again;
  for (int fd = 20; fd < 24; ++fd) again.push_back(deadlines.opened(fd, t0 + 2s));
  for (auto* slot : again) EXPECT_NE(slot, nullptr);
  EXPECT_EQ(deadlines.pending(), 4u);
  EXPECT_EQ(expire_at(deadlines, t0 + 3s), (std::vector<int>{20, 21, 22, 23}));
}

}  // namespace
}  // namespace sb::web
