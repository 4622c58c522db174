#pragma once
// Reading the slots back out of data-port bytes, and the segment bytes of the board's glyphs, for
// the count-up tests.

#include <cstdint>
#include <vector>

namespace sb::testing {

// The segment bytes of the digits 0..9 as the board expects them, and the blank.
inline constexpr uint8_t digit_segments[10] = {0xB7, 0x12, 0x3D, 0x3B, 0x9A,
                                               0xAB, 0xAF, 0x13, 0xBF, 0xBB};
inline constexpr uint8_t blank = 0x00;
inline constexpr uint8_t point = 0x40;

constexpr uint8_t digit(int value, bool dot = false) {
  return static_cast<uint8_t>(digit_segments[value] + (dot ? point : 0));
}

// The bytes shifted in by the given data-port writes: the data bit of every write that raises the
// shift clock, eight to a byte, most significant first.
inline std::vector<uint8_t> shifted_bytes(const std::vector<uint8_t>& writes) {
  std::vector<uint8_t> bytes;
  uint8_t previous = 0;
  int bits = 0;
  uint8_t value = 0;
  for (uint8_t write : writes) {
    const bool rising = (write & 0x04) != 0 && (previous & 0x04) == 0;
    previous = write;
    if (!rising) continue;
    value = static_cast<uint8_t>(value * 2 + (write & 1));
    if (++bits == 8) {
      bytes.push_back(value);
      bits = 0;
      value = 0;
    }
  }
  return bytes;
}

}  // namespace sb::testing
