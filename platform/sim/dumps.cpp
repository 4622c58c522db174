#include "dumps.h"

namespace sb {

void dump_board(const VirtualBoard& board, TextWriter& out) {
  out << "board";
  for (uint8_t segments : board.displayed_bytes()) (out << ' ').hex_byte(segments);
  out << '\n';
}

void dump_screen(const TextScreen& screen, TextWriter& out) {
  for (const auto& row : screen.cells()) {
    out << "screen |";
    for (const ScreenCell& cell : row) {
      char utf8[4];
      const char* end = append_utf8(cp437_to_unicode(cell.character), utf8);
      out << Text(utf8, static_cast<size_t>(end - utf8));
    }
    out << "|\n";
  }
}

void dump_attrs(const TextScreen& screen, TextWriter& out) {
  for (const auto& row : screen.cells()) {
    out << "attrs ";
    for (const ScreenCell& cell : row) out.hex_byte(cell.attribute);
    out << '\n';
  }
}

void dump_state(const RecordView& record, TextWriter& out) {
  out << "state";
  for (const RecordField& field : record.fields) {
    out << ' ' << Text(field.name) << '=' << read_field(record.record, field);
  }
  out << '\n';
}

}  // namespace sb
