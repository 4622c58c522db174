#pragma once
// What the board's four clock digits mean in the frame a program sends: the board itself tells
// its layouts apart only by which of the digits' dots are lit and which blink, so a view drawn
// apart from the board (the audience page, a venue's dashboard) is told the meaning outright.

#include <cstdint>

namespace sb {

enum class ClockReading : uint8_t {
  none,                // the positions are no clock (the lamp test)
  minutes_seconds,     // the match clock in minutes and seconds
  seconds_hundredths,  // the countdown's last minute: seconds and hundredths
  time_of_day,         // hours and minutes of the wall clock
};

}  // namespace sb
