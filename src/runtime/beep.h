#pragma once
#include <cstdint>

#include "runtime/platform.h"

namespace sb {

inline constexpr uint16_t beep_frequency_hz = 440;
inline constexpr uint16_t short_beep_ms = 100;
inline constexpr uint16_t long_beep_ms = 200;

// Sounds 440 Hz for the given time and returns when it is over. Works in either context: inside
// the tick it holds the tick for its length.
void beep(Platform& platform, uint16_t milliseconds);

}  // namespace sb
