// The tick's deadlines: exact whole nanoseconds from the index, and the choice of the next tick
// after an overrun.

#include <gtest/gtest.h>

#include "tick/tick_schedule.h"

namespace sb {
namespace {

struct Offset {
  uint64_t index;
  uint64_t ns;
};

void PrintTo(const Offset& row, std::ostream* out) { *out << "tick " << row.index; }

class TickOffsets : public testing::TestWithParam<Offset> {};

TEST_P(TickOffsets, AreTheFloorOfTheExactTime) {
  EXPECT_EQ(tick_offset_ns(GetParam().index), GetParam().ns);
}

// floor(index * 65536e9 / 1193182), worked out apart with exact big integers.
INSTANTIATE_TEST_SUITE_P(
    PcTimer, TickOffsets,
    testing::Values(Offset{0, 0}, Offset{1, 54'925'401}, Offset{2, 109'850'802},
                    Offset{18, 988'657'220},
                    // A whole cycle of the divisor lasts exactly 65536 seconds.
                    Offset{1'193'182, 65'536'000'000'000}, Offset{1'193'183, 65'536'054'925'401},
                    // About a day of ticks: no rounding carried over.
                    Offset{1'573'040, 86'399'853'031'641},
                    // Beyond the range where index * 65536e9 fits in 64 bits.
                    Offset{300'000'000, 16'477'620'346'267'375}));

TEST(TickOffsets, NeverDriftFromTheSumOfPeriods) {
  // The deadlines grow by the floor or the ceiling of the period, never more: a sum of rounded
  // periods would drift, these stay on the exact grid.
  const uint64_t floor_period = tick_offset_ns(1);
  for (uint64_t index = 0; index < 200'000; index += 7) {
    const uint64_t step = tick_offset_ns(index + 1) - tick_offset_ns(index);
    ASSERT_TRUE(step == floor_period || step == floor_period + 1) << index;
  }
}

struct NextTick {
  uint64_t just_ran;
  uint64_t elapsed_ns;  // when the tick returned
  uint64_t next;
};

void PrintTo(const NextTick& row, std::ostream* out) {
  *out << "after tick " << row.just_ran << " at " << row.elapsed_ns << " ns";
}

class NextTickIndex : public testing::TestWithParam<NextTick> {};

TEST_P(NextTickIndex, FollowsTheGridAndDropsWhatWasMissed) {
  const NextTick& c = GetParam();
  EXPECT_EQ(next_tick_index(c.just_ran, c.elapsed_ns), c.next);
}

INSTANTIATE_TEST_SUITE_P(
    PcTimer, NextTickIndex,
    testing::Values(
        // On time: the next index, whose deadline is still ahead.
        NextTick{1, 54'925'401 + 1'000'000, 2},
        NextTick{2, 164'776'202, 3},  // one nanosecond before deadline 3
        // The tick ran right up to the next deadline: that one runs at once.
        NextTick{2, 164'776'203, 3},
        // A 300 ms beep in tick 1 (returning at 0.355 s): deadlines 2..6 have passed; 6 runs at
        // once, 2..5 are dropped, then 7 follows on the grid.
        NextTick{1, 355'000'000, 6},
        // Late by a little less than two periods: only the latest passed deadline runs.
        NextTick{10, tick_offset_ns(12) + 5, 12}));

TEST(LastTickAtOrBefore, LandsExactlyOnTheGrid) {
  for (uint64_t index : {0ULL, 1ULL, 17ULL, 1'193'182ULL, 123'456'789ULL}) {
    const uint64_t at = tick_offset_ns(index);
    EXPECT_EQ(last_tick_at_or_before(at), index);
    if (index > 0) {
      EXPECT_EQ(last_tick_at_or_before(at - 1), index - 1);
    }
    EXPECT_EQ(last_tick_at_or_before(tick_offset_ns(index + 1) - 1), index);
  }
}

TEST(TickPeriods, OtherPeriodsFollowTheSameArithmetic) {
  constexpr TickPeriod millisecond{1, 1000};
  EXPECT_EQ(tick_offset_ns(250, millisecond), 250'000'000u);
  constexpr TickPeriod third{1, 3};
  EXPECT_EQ(tick_offset_ns(1, third), 333'333'333u);
  EXPECT_EQ(tick_offset_ns(3, third), 1'000'000'000u);
  EXPECT_EQ(next_tick_index(4, 2'100'000'000, third), 6u);
}

}  // namespace
}  // namespace sb
