#pragma once
// The text of the script's dump events.

#include <ostream>

#include "board/virtual_board.h"
#include "runtime/record_fields.h"
#include "text_screen.h"

namespace sb {

// Two upper-case hex digits.
void write_hex_byte(std::ostream& out, uint8_t value);

// "board" and every displayed segment byte, position 1 first.
void dump_board(const VirtualBoard& board, std::ostream& out);
// 25 lines "screen |...|" of the characters as UTF-8.
void dump_screen(const TextScreen& screen, std::ostream& out);
// 25 lines "attrs " and the row's 80 attribute bytes in hex.
void dump_attrs(const TextScreen& screen, std::ostream& out);
// "state" and " name=value" for every field of the record.
void dump_state(const RecordView& record, std::ostream& out);

}  // namespace sb
