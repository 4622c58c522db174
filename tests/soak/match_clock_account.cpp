#include "match_clock_account.h"

namespace sb::soak {

int32_t MatchClockAccount::expected() const {
  return direction_ == ClockDirection::up ? anchor_ + ran_ : anchor_ - ran_;
}

std::string MatchClockAccount::after_tick(int32_t reading, int32_t hundredths) {
  ran_ += hundredths;
  total_ran_ += hundredths;
  const int32_t want = expected();
  if (reading == want) return {};
  if (direction_ == ClockDirection::down && reading == 0 && want >= 0 &&
      want <= zero_window_hundredths) {
    anchor(0);
    return {};
  }
  return "the match clock reads " + std::to_string(reading) + " hundredths where the time it ran " +
         "gives " + std::to_string(want);
}

}  // namespace sb::soak
