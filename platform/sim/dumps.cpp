#include "dumps.h"

#include <cstdio>

namespace sb {

void write_hex_byte(std::ostream& out, uint8_t value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", value);
  out << text;
}

void dump_board(const VirtualBoard& board, std::ostream& out) {
  out << "board";
  for (uint8_t segments : board.displayed_bytes()) {
    out << ' ';
    write_hex_byte(out, segments);
  }
  out << '\n';
}

void dump_screen(const TextScreen& screen, std::ostream& out) {
  for (const auto& row : screen.cells()) {
    std::string text = "screen |";
    for (const ScreenCell& cell : row) {
      char utf8[4];
      char* end = append_utf8(cp437_to_unicode(cell.character), utf8);
      text.append(utf8, static_cast<size_t>(end - utf8));
    }
    out << text << "|\n";
  }
}

void dump_attrs(const TextScreen& screen, std::ostream& out) {
  for (const auto& row : screen.cells()) {
    out << "attrs ";
    for (const ScreenCell& cell : row) write_hex_byte(out, cell.attribute);
    out << '\n';
  }
}

void dump_state(const RecordView& record, std::ostream& out) {
  out << "state";
  for (const RecordField& field : record.fields) {
    out << ' ' << field.name << '=' << read_field(record.record, field);
  }
  out << '\n';
}

}  // namespace sb
