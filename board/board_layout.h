#pragma once
// Where each position of the board sits for the audience: which positions make up the clock,
// the points, the fouls, the period and the signal lamp, in the order a reader sees them: the
// board's face, used to draw it and to describe it to viewers.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace sb {

struct PositionGroup {
  std::string_view name;   // "clock", "home_points", ...: a stable key for pages and overlays
  std::string_view label;  // the words printed beside the group, in the console's own terms
  uint8_t row;             // 0 for the top row of the board, 1 for the bottom row
  std::vector<uint8_t> positions;  // board positions (1 = farthest from the port), left to right
  bool lamp = false;  // the position's segments are wired to a signal lamp, not to a digit
};

// The groups of a board with `positions` positions (12 or 11; an 11-position board is the
// 12-position one without its first position). Empty for any other size.
std::vector<PositionGroup> board_layout(uint8_t positions);

}  // namespace sb
