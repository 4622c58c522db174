#pragma once
// The snapshot the tick publishes: the shadow board's displayed bytes and latched frames, the
// match record's fields in the order of its field list, and what the clock digits mean.

#include "board/virtual_board.h"
#include "runtime/record_fields.h"
#include "support/tick_snapshot.h"

namespace sb {

// Fills everything but the version, which the channel stamps. Positions and fields beyond the
// snapshot's room are left out.
TickSnapshot make_snapshot(const VirtualBoard& board, const RecordView& record);

}  // namespace sb
