#include "board/board_layout.h"

#include <array>

namespace sb {
namespace {

struct GroupOf12 {
  std::string_view name;
  std::string_view label;
  uint8_t row;
  std::array<uint8_t, 4> positions;  // on the 12-position board, left to right; 0 ends the list
  bool lamp = false;
};

// The 12-position board: position 1 the signal lamp, 2..5 the clock digits with the seconds
// units nearest the port, 6 the period, 7..10 the points (tens first), 11 and 12 the fouls.
constexpr GroupOf12 groups_of_12[] = {
    {"home_points", "HAZAI", 0, {7, 8, 0, 0}},    {"clock", "ORA", 0, {5, 4, 3, 2}},
    {"guest_points", "VENDEG", 0, {9, 10, 0, 0}}, {"home_fouls", "FAULT", 1, {11, 0, 0, 0}},
    {"period", "FELIDO", 1, {6, 0, 0, 0}},        {"signal", "JELZES", 1, {1, 0, 0, 0}, true},
    {"guest_fouls", "FAULT", 1, {12, 0, 0, 0}},
};

constexpr uint8_t full_board = 12;

}  // namespace

std::vector<PositionGroup> board_layout(uint8_t positions) {
  std::vector<PositionGroup> layout;
  if (positions != full_board && positions != full_board - 1) return layout;
  // A shorter chain lacks the positions farthest from the port, so each remaining position keeps
  // its role and its number drops by the missing count.
  const uint8_t missing = static_cast<uint8_t>(full_board - positions);
  for (const GroupOf12& group : groups_of_12) {
    PositionGroup placed{group.name, group.label, group.row, {}, group.lamp};
    for (uint8_t position : group.positions) {
      if (position > missing) placed.positions.push_back(static_cast<uint8_t>(position - missing));
    }
    if (!placed.positions.empty()) layout.push_back(std::move(placed));
  }
  return layout;
}

}  // namespace sb
