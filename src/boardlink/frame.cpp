/*
 * Shifts a frame's slots out bit by bit while the latch is low, working on the line state that
 * link carries from call to call.
 */
#include "boardlink/frame.h"

namespace sb {

void begin_frame(BoardLink& link) { latch_low(link); }

void send_slot(BoardLink& link, GlyphCode code, uint8_t dot) {
  const uint8_t segments = segment_byte(*link.properties, code, dot);
  for (int bit = 7; bit >= 0; --bit) {
    link.lines.data_line = static_cast<uint8_t>((segments >> bit) & 1);
    clock_pulse(link);
  }
}

void send_frame_slots(BoardLink& link, const Frame& frame) {
  for (uint8_t index = 0; index < frame.length; ++index) {
    send_slot(link, frame.slots[index].code, frame.slots[index].dot);
    if (index == 0 && frame.aux_line_after_first_slot != keep_aux_line) {
      // Only the variable changes here; the new level reaches the port with the next slot's
      // writes.
      link.aux_line = frame.aux_line_after_first_slot;
    }
  }
}

void end_frame(BoardLink& link) {
  latch_high(link);
  if (link.properties->relatch_low_after_frame) latch_low(link);
}

}  // namespace sb
