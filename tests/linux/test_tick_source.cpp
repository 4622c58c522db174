// The tick thread with a short period: no tick before its deadline, one tick at once after an
// overrun and the missed ones dropped, and nothing after stop.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "tick/tick_source.h"

namespace sb {
namespace {

// Short enough for a quick test, long enough that a loaded machine keeps to it.
constexpr TickPeriod period{1, 50};

struct Fired {
  uint64_t index;
  uint64_t began_ns;
  uint64_t ended_ns;
};

class Recorder {
 public:
  // The tick fired as call number stall_call (0 first) holds the thread for stall_ns.
  Recorder(std::size_t stall_call, uint64_t stall_ns)
      : stall_call_(stall_call), stall_ns_(stall_ns) {}

  void on_tick(uint64_t index) {
    const uint64_t began = monotonic_now_ns();
    if (calls_++ == stall_call_) sleep_until_monotonic(began + stall_ns_);
    std::lock_guard<std::mutex> guard(mutex_);
    fired_.push_back({index, began, monotonic_now_ns()});
  }

  std::vector<Fired> fired() {
    std::lock_guard<std::mutex> guard(mutex_);
    return fired_;
  }

 private:
  std::size_t stall_call_;
  std::size_t calls_ = 0;  // on the tick thread only
  uint64_t stall_ns_;
  std::mutex mutex_;
  std::vector<Fired> fired_;
};

// Runs a source until it has fired `count` ticks.
void run_until(TickSource& source, Recorder& recorder, std::size_t count) {
  source.start();
  while (recorder.fired().size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  source.stop();
}

TEST(TickSource, NeverFiresBeforeItsDeadlineAndCountsUpFromOne) {
  Recorder recorder(SIZE_MAX, 0);
  TickSource source([&](uint64_t index) { recorder.on_tick(index); }, period);
  run_until(source, recorder, 20);
  const std::vector<Fired> fired = recorder.fired();
  ASSERT_GE(fired.size(), 20u);
  EXPECT_EQ(fired.front().index, 1u);
  for (std::size_t i = 0; i < fired.size(); ++i) {
    EXPECT_GE(fired[i].began_ns, source.start_ns() + tick_offset_ns(fired[i].index, period)) << i;
    if (i > 0) {
      EXPECT_GT(fired[i].index, fired[i - 1].index);
    }
  }
  const TickStats stats = source.stats();
  EXPECT_EQ(stats.fired, fired.size());
  // Every index up to the last is either fired or counted as dropped.
  EXPECT_EQ(stats.fired + stats.dropped, fired.back().index);
}

TEST(TickSource, AfterAnOverrunRunsOneTickAtOnceThenFollowsTheGrid) {
  // The third tick lasts 6.5 periods: at least six deadlines pass while it runs.
  constexpr uint64_t stall_ns = 130'000'000;
  constexpr std::size_t stalled = 2;
  Recorder recorder(stalled, stall_ns);
  TickSource source([&](uint64_t index) { recorder.on_tick(index); }, period);
  run_until(source, recorder, 8);
  const std::vector<Fired> fired = recorder.fired();

  const uint64_t s = source.start_ns();
  const Fired& stall = fired[stalled];
  const Fired& after = fired[stalled + 1];
  const Fired& following = fired[stalled + 2];
  // The tick right after runs for the latest deadline that had passed when the stalled one
  // returned, and it starts at once: its deadline was already behind.
  EXPECT_GE(after.index, last_tick_at_or_before(stall.ended_ns - s, period));
  EXPECT_LE(s + tick_offset_ns(after.index, period), after.began_ns);
  EXPECT_GE(after.index, stall.index + 6);
  // No burst of the dropped ones: the next tick waits for its own deadline on the grid.
  EXPECT_EQ(following.index, after.index + 1);
  EXPECT_GE(following.began_ns, s + tick_offset_ns(following.index, period));
  EXPECT_GT(s + tick_offset_ns(following.index, period), stall.ended_ns);
  EXPECT_GE(source.stats().dropped, after.index - stall.index - 1);
}

TEST(TickSource, StopEndsTheThreadAndNoTickFollows) {
  std::atomic<uint64_t> count{0};
  TickSource source([&](uint64_t) { ++count; }, period);
  source.start();
  while (count < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  source.stop();
  const uint64_t at_stop = count;
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(count, at_stop);
  source.stop();  // a second stop does nothing
}

}  // namespace
}  // namespace sb
