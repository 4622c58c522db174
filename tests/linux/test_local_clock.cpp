// The wall clock and the date from the local time of a realtime reading.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "tick/local_clock.h"

namespace sb {
namespace {

struct Reading {
  const char* zone;  // a POSIX TZ value without daylight saving
  time_t seconds;
  long nanoseconds;
  WallTime time;
  CalendarDate date;
};

void PrintTo(const Reading& row, std::ostream* out) {
  *out << row.zone << " at " << row.seconds << " s";
}

class LocalClock : public testing::TestWithParam<Reading> {
 protected:
  void SetUp() override {
    setenv("TZ", GetParam().zone, 1);
    tzset();
  }
  void TearDown() override {
    unsetenv("TZ");
    tzset();
  }
};

TEST_P(LocalClock, GivesLocalTimeWithHundredthsRoundedDown) {
  const Reading& r = GetParam();
  const timespec reading{r.seconds, r.nanoseconds};
  const WallTime time = wall_time_of(reading);
  EXPECT_EQ(time.hour, r.time.hour);
  EXPECT_EQ(time.minute, r.time.minute);
  EXPECT_EQ(time.second, r.time.second);
  EXPECT_EQ(time.hundredths, r.time.hundredths);
  const CalendarDate date = date_of(reading);
  EXPECT_EQ(date.year, r.date.year);
  EXPECT_EQ(date.month, r.date.month);
  EXPECT_EQ(date.day, r.date.day);
  EXPECT_EQ(date.weekday, r.date.weekday);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, LocalClock,
    testing::Values(
        // 1999-03-07 09:05:07.03 UTC, a Sunday.
        Reading{"UTC0", 920797507, 30'000'000, {9, 5, 7, 3}, {1999, 3, 7, 0}},
        // The last hundredth before midnight: 99, never 100.
        Reading{"UTC0", 920851199, 999'999'999, {23, 59, 59, 99}, {1999, 3, 7, 0}},
        // Five hours west: the same instant at four in the morning; back to midnight, and one
        // second before it, the Saturday.
        Reading{"EST5", 920797507, 0, {4, 5, 7, 0}, {1999, 3, 7, 0}},
        Reading{"EST5", 920786400, 990'000'000, {1, 0, 0, 99}, {1999, 3, 7, 0}},
        Reading{"EST5", 920782800, 0, {0, 0, 0, 0}, {1999, 3, 7, 0}},
        Reading{"EST5", 920782799, 0, {23, 59, 59, 0}, {1999, 3, 6, 6}},
        // A leap year's last day, a Friday.
        Reading{"UTC0", 1104451200, 120'000'000, {0, 0, 0, 12}, {2004, 12, 31, 5}}));

}  // namespace
}  // namespace sb
