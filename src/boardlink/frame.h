#pragma once
// A frame: the latch goes low, the slots are shifted in one after the other, the latch goes high
// and the board shows them all at once. A program's frame function composes the slots as data;
// the link sends them with one call.

#include <array>
#include <cstdint>

#include "boardlink/glyphs.h"
#include "boardlink/port_lines.h"

namespace sb {

inline constexpr uint8_t max_frame_slots = 12;
// Frame::aux_line_after_first_slot when the frame leaves the auxiliary line as it is.
inline constexpr uint8_t keep_aux_line = 0xFF;

// The slots of one frame, slot 1 first.
struct Frame {
  std::array<FrameSlot, max_frame_slots> slots{};
  uint8_t length = 0;
  // The auxiliary line from the writes of the second slot on: the horn edition turns its horn
  // line right after the horn slot has been sent. keep_aux_line: unchanged.
  uint8_t aux_line_after_first_slot = keep_aux_line;

  // Appends one slot.
  constexpr void add(FrameSlot slot) { slots[length++] = slot; }
};

void begin_frame(BoardLink& link);
// Eight bits, most significant first; each bit rides on the write that raises the shift clock.
void send_slot(BoardLink& link, GlyphCode code, uint8_t dot);
// One send_slot per slot in order, the auxiliary line taking its value after the first.
void send_frame_slots(BoardLink& link, const Frame& frame);
void end_frame(BoardLink& link);

}  // namespace sb
