#pragma once
#include <cstdint>

namespace sb {

// The line variables, each holding its bit's weight or 0.
struct LineState {
  uint8_t data_line = 0;   // 0 or 1: serial data, bit 0
  uint8_t clock_line = 0;  // 0, 4 (shift clock, bit 2) or 16 (keypad load, bit 4)
  uint8_t latch_line = 0;  // 0 or 2: latch, bit 1
};

inline constexpr uint8_t data_weight = 1;
inline constexpr uint8_t latch_weight = 2;
inline constexpr uint8_t clock_weight = 4;
inline constexpr uint8_t load_weight = 16;

}  // namespace sb
