#pragma once
// The board's face as text, for the hosts that show it: what a position shows, and a drawing of
// the whole board.

#include <cstdint>
#include <span>
#include <string>

#include "board/virtual_board.h"

namespace sb {

// What a segment byte shows: "0".."9", " " for blank, "H", the signal patterns ("d and f",
// "d"), otherwise the lit segment letters in alphabetical order; a trailing "." for the point.
std::string describe_segments(uint8_t segments);

// A drawing of the board's face in seven-segment art, three lines to a row of the board: the
// groups of board_layout() in reading order, each with its label beside it, every line as
// wide as the widest row. A board of another size is drawn as one row in chain order,
// position 1 on the left.
std::string render_board_text(const VirtualBoard& board);
// The same drawing of a board showing these segment bytes, position 1 first.
std::string render_board_text(std::span<const uint8_t> displayed);

}  // namespace sb
