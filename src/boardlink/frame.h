#pragma once
// A frame: the latch goes low, the slots are shifted in one after the other, the latch goes high
// and the board shows them all at once.

#include "boardlink/glyphs.h"
#include "boardlink/port_lines.h"

namespace sb {

void begin_frame(BoardLink& link);
// Eight bits, most significant first; each bit rides on the write that raises the shift clock.
void send_slot(BoardLink& link, GlyphCode code, uint8_t dot);
void end_frame(BoardLink& link);

}  // namespace sb
