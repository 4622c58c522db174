#include "port_log_ticks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace sb::bench {
namespace {

constexpr double period_ns = 54'925'000.0;
constexpr uint64_t quiet_ns = 10'000'000;
constexpr uint64_t min_spacing_ns = 27'000'000;

// A port log written as the stand-in port writes it, in a file of its own.
class PortLog : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = ::testing::TempDir() + "port_log_ticks_" + std::to_string(getpid());
  }
  void TearDown() override { std::remove(path_.c_str()); }

  // A frame of `writes` data writes 1 us apart from `start_ns`, with a pause of pause_ns after
  // the first `pause_after` of them.
  void frame(uint64_t start_ns, int writes, int pause_after = -1, uint64_t pause_ns = 0) {
    uint64_t ns = start_ns;
    for (int write = 0; write < writes; ++write) {
      lines_ += std::to_string(ns) + (write % 2 == 0 ? " D 08\n" : " C 0C\n");
      ns += 1000;
      if (write + 1 == pause_after) ns += pause_ns;
    }
  }
  void line(const std::string& text) { lines_ += text + "\n"; }
  std::vector<uint64_t> starts(uint64_t from_ns, uint64_t to_ns) {
    std::ofstream(path_) << lines_;
    return tick_starts_from_port_log(path_, from_ns, to_ns, quiet_ns, min_spacing_ns);
  }

 private:
  std::string path_;
  std::string lines_;
};

TEST_F(PortLog, EachFrameStartsOneTickAndOnlyPortWritesCount) {
  const uint64_t base = 1'000'000'000;
  frame(base, 40);
  line(std::to_string(base + 20'000'000) + " R");  // a release between frames is not a write
  frame(base + 55'000'000, 40);
  frame(base + 110'000'000, 40, 10, 15'000'000);  // held up for 15 ms in the middle
  frame(base + 165'000'000, 40);
  EXPECT_EQ(starts(0, UINT64_MAX), (std::vector<uint64_t>{base, base + 55'000'000,
                                                          base + 110'000'000, base + 165'000'000}));
}

TEST_F(PortLog, OnlyStartsInsideTheWindowAreKept) {
  const uint64_t base = 1'000'000'000;
  for (uint64_t tick = 0; tick < 4; ++tick) frame(base + tick * 55'000'000, 30);
  // The window opens inside the first frame: its later writes do not start a tick.
  EXPECT_EQ(starts(base + 5'000, base + 165'000'000),
            (std::vector<uint64_t>{base + 55'000'000, base + 110'000'000}));
}

uint64_t on_schedule(int tick, uint64_t late_us) {
  return 5'000'000'000ULL + static_cast<uint64_t>(std::llround(tick * period_ns)) + late_us * 1000;
}

TEST(TickTiming, LatenessCountsFromTheLeastLateTick) {
  // Every tick at least 300 us late: that common part is the schedule's phase, not lateness.
  const std::vector<uint64_t> late_us{300, 300, 1300, 300, 300, 8300, 300, 300, 300, 300};
  std::vector<uint64_t> starts;
  for (std::size_t tick = 0; tick < late_us.size(); ++tick)
    starts.push_back(on_schedule(static_cast<int>(tick), late_us[tick]));
  const TickTiming timing = tick_timing_of(starts, period_ns);
  EXPECT_EQ(timing.ticks_seen, 10u);
  EXPECT_EQ(timing.ticks_due, 10u);
  EXPECT_EQ(timing.lateness_us.percentile(0.5), 0u);
  EXPECT_EQ(timing.lateness_us.percentile(0.9), 1000u);
  EXPECT_EQ(timing.lateness_us.max(), 8000u);
  // The late tick's gap from the one before it, on time.
  EXPECT_EQ(timing.longest_gap_ns, on_schedule(5, 8300) - on_schedule(4, 300));
}

TEST(TickTiming, ATickMoreThanHalfAPeriodLateIsLateNotTheNextOneEarly) {
  // The first start itself late, and the fourth one 36 ms late with the next on time again, as
  // the tick source runs a late tick at once and then follows the grid.
  const std::vector<uint64_t> late_us{900, 100, 100, 36100, 100, 100, 100};
  std::vector<uint64_t> starts;
  for (std::size_t tick = 0; tick < late_us.size(); ++tick)
    starts.push_back(on_schedule(static_cast<int>(tick), late_us[tick]));
  const TickTiming timing = tick_timing_of(starts, period_ns);
  EXPECT_EQ(timing.ticks_seen, 7u);
  EXPECT_EQ(timing.ticks_due, 7u);
  EXPECT_EQ(timing.lateness_us.percentile(0.5), 0u);
  EXPECT_EQ(timing.lateness_us.max(), 36000u);
  EXPECT_EQ(timing.lateness_us.percentile(6.0 / 7.0), 800u);
}

TEST(TickTiming, AMissingTickShowsAsAGapAndAsATickDue) {
  std::vector<uint64_t> starts;
  for (const int tick : {0, 1, 2, 4, 5}) starts.push_back(on_schedule(tick, 0));
  const TickTiming timing = tick_timing_of(starts, period_ns);
  EXPECT_EQ(timing.ticks_seen, 5u);
  EXPECT_EQ(timing.ticks_due, 6u);
  EXPECT_EQ(timing.longest_gap_ns, on_schedule(4, 0) - on_schedule(2, 0));
  EXPECT_EQ(timing.lateness_us.max(), 0u);
}

}  // namespace
}  // namespace sb::bench
