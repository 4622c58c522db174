#pragma once
// The board link of a program driving a virtual board through the simulated platform: the link
// writes port bytes as the program would, the board reads them back from its side.

#include <vector>

#include "board/virtual_board.h"
#include "boardlink/frame.h"
#include "boardlink/input_lines.h"
#include "sim_platform.h"

namespace sb::testing {

struct LinkedBoard {
  LinkedBoard(VirtualBoardConfig config, const LineProperties& properties, uint8_t aux)
      : platform(config, false) {
    bind_board_link(link, platform, properties);
    link.aux_line = aux;
  }

  void send_frame(const std::vector<FrameSlot>& slots) {
    Frame frame;
    for (const FrameSlot& slot : slots) frame.add(slot);
    begin_frame(link);
    send_frame_slots(link, frame);
    end_frame(link);
  }
  const VirtualBoard& board() const { return platform.board(); }

  SimPlatform platform;
  BoardLink link;
};

// The line properties the editions use for their boards.
inline constexpr LineProperties plain_lines{.settle_passes = 3};  // also the keypad boards
inline constexpr LineProperties signal_lines{.settle_passes = 3, .has_signal_glyphs = true};
inline constexpr LineProperties relatching_lines{.settle_passes = 51,
                                                 .relatch_low_after_frame = true};
inline constexpr uint8_t aux_high = 8;
inline constexpr uint8_t aux_low = 0;

}  // namespace sb::testing
