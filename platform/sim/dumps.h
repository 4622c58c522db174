#pragma once
// The text of the script's dump events.

#include "board/virtual_board.h"
#include "runtime/record_fields.h"
#include "text_io.h"
#include "text_screen.h"

namespace sb {

// "board" and every displayed segment byte, position 1 first.
void dump_board(const VirtualBoard& board, TextWriter& out);
// 25 lines "screen |...|" of the characters as UTF-8.
void dump_screen(const TextScreen& screen, TextWriter& out);
// 25 lines "attrs " and the row's 80 attribute bytes in hex.
void dump_attrs(const TextScreen& screen, TextWriter& out);
// "state" and " name=value" for every field of the record.
void dump_state(const RecordView& record, TextWriter& out);

}  // namespace sb
