#pragma once
// Puts saved values back into a program's match record, once it holds its start values and
// before the tick runs, and tells the operator on the console.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/platform.h"
#include "runtime/record_fields.h"

namespace sb {

// Writes the values (in the order of the record's fields) into the record, then stops every
// clock: a resumed match waits for the operator to start it again. The wall-clock hundredths
// that the next tick measures its step from are set to now's, as if a tick had just run: the
// saved ones belong to a tick of the run that died, and a clock started before the first tick
// would otherwise jump by up to a second.
void restore_record(const RecordView& record, std::span<const int32_t> values, WallTime now);

// Whether a field only follows the wall clock: its copy in the record, the hundredths the
// previous tick saw and the hundredths since then. Such a field changes on every tick while
// nothing happens in the match, and the first tick after a restore sets it anew, so a change of
// it alone is not worth a save.
bool follows_wall_clock(std::string_view name);

// The record's field values, in the order of its fields.
std::vector<int32_t> read_record(const RecordView& record);

// One line inside the console frame, below the panel, that no tick writes over. Leaves the
// white-on-black attribute in force, which the tick's first writes rely on.
void show_resumed_notice(Platform& platform);
// Takes the line off again once it is no longer true (the clock runs): the row as the console's
// mask has it, white blanks on black; the attribute left as show_resumed_notice leaves it.
void erase_resumed_notice(Platform& platform);

// Whether the record's match clock runs.
bool clock_runs(const RecordView& record);

}  // namespace sb
