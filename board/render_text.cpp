#include "board/segments.h"
#include "board/virtual_board.h"

namespace sb {
namespace {

using board_wiring::segments_mask;

bool lit(uint8_t segments, char letter) {
  return (segments & segments_mask(std::string_view(&letter, 1))) != 0;
}

char mark(uint8_t segments, char letter, char drawn) { return lit(segments, letter) ? drawn : ' '; }

}  // namespace

std::string VirtualBoard::render_text() const {
  // Each position is four columns wide:   _
  //                                       |_|
  //                                       |_|.
  std::string top;
  std::string middle;
  std::string bottom;
  for (uint8_t segments : displayed_) {
    top += {' ', mark(segments, 'a', '_'), ' ', ' '};
    middle += {mark(segments, 'f', '|'), mark(segments, 'g', '_'), mark(segments, 'b', '|'), ' '};
    bottom += {mark(segments, 'e', '|'), mark(segments, 'd', '_'), mark(segments, 'c', '|'),
               mark(segments, '.', '.')};
  }
  return top + '\n' + middle + '\n' + bottom + '\n';
}

}  // namespace sb
