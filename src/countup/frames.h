#pragma once
// What the board shows: the match frame (with the horn slot first, where the edition has one) or
// the time-of-day frame. Each sends its slots between begin_frame and end_frame.

#include "boardlink/port_lines.h"
#include "countup/countup_edition.h"
#include "countup/countup_state.h"

namespace sb {

// Sends the match slots. The horn slot goes first and then counts horn_ticks down and, where the
// edition drives it, sets horn_line; the other slots read the fields as they stand after that.
void compose_match_frame(BoardLink& link, CountupState& state, const CountupEdition& edition,
                         bool blink);

// Sends the 12 time-of-day slots: blank, the minute units and tens, the hour units and tens
// (blank below 10), seven blanks.
void compose_time_of_day_frame(BoardLink& link, const WallTime& wall_time);

}  // namespace sb
