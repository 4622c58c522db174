#pragma once
// The board's wiring of a position: which bit of the eight shift stages drives which segment.

#include <cstdint>
#include <string_view>

namespace sb::board_wiring {

// Segment letters by bit, from bit 0 up; the point is '.'.
inline constexpr char segment_of_bit[8] = {'a', 'c', 'e', 'g', 'b', 'd', '.', 'f'};

// The bit mask of a set of lit segments given by their letters.
constexpr uint8_t segments_mask(std::string_view letters) {
  uint8_t mask = 0;
  for (char letter : letters) {
    for (int bit = 0; bit < 8; ++bit) {
      if (segment_of_bit[bit] == letter) mask = static_cast<uint8_t>(mask | (1u << bit));
    }
  }
  return mask;
}

inline constexpr uint8_t point_mask = segments_mask(".");

}  // namespace sb::board_wiring
