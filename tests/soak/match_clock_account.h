#pragma once
// Keeps the account of a match clock against the time it ran: from an anchor (a reading taken
// when the clock was last set by hand), the clock must have moved by exactly the hundredths that
// passed between ticks on which it ran, up for a count-up clock and down for a countdown clock.
// The countdown clock's zero window is the one allowed difference: a clock that reaches 0:00.09
// or less is set to 0:00.00.

#include <cstdint>
#include <string>

namespace sb::soak {

enum class ClockDirection : uint8_t { up, down };

inline constexpr int32_t zero_window_hundredths = 9;

class MatchClockAccount {
 public:
  explicit MatchClockAccount(ClockDirection direction) : direction_(direction) {}

  // The clock was set by hand (an entry, a new period): its reading is the new anchor.
  void anchor(int32_t reading) {
    anchor_ = reading;
    ran_ = 0;
  }
  // One tick: the clock read `reading` after it, and ran for `hundredths` in it (0 if stopped).
  // Returns what is wrong, or "".
  std::string after_tick(int32_t reading, int32_t hundredths);
  int64_t total_ran() const { return total_ran_; }

 private:
  int32_t expected() const;

  ClockDirection direction_;
  int32_t anchor_ = 0;
  int32_t ran_ = 0;
  int64_t total_ran_ = 0;
};

}  // namespace sb::soak
