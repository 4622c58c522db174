// The text of the dump events.

#include "dumps.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "text_streams.h"

namespace sb::testing {
namespace {

std::string dumped(void (*dump)(const TextScreen&, TextWriter&), const TextScreen& screen) {
  StringSink sink;
  TextWriter out(&sink);
  dump(screen, out);
  return sink.text();
}

TEST(Dumps, TheScreenDumpShowsEveryRowAsUtf8) {
  TextScreen screen;
  screen.move_cursor(1, 1);
  screen.write_text("D\xA0tum");  // "Dátum" in code page 437
  // A box line and a full block end row 2; the write after column 80 goes on at row 3.
  screen.move_cursor(79, 2);
  screen.write_character(0xC4);
  screen.write_character(0xDB);
  screen.write_character('!');
  const std::string blank_row = "screen |" + std::string(80, ' ') + "|\n";
  std::string expected = "screen |D\xC3\xA1tum" + std::string(75, ' ') + "|\n";
  expected += "screen |" + std::string(78, ' ') + "\xE2\x94\x80\xE2\x96\x88|\n";
  expected += "screen |!" + std::string(79, ' ') + "|\n";
  for (int row = 4; row <= 25; ++row) expected += blank_row;
  EXPECT_EQ(dumped(&dump_screen, screen), expected);
}

TEST(Dumps, TheAttributeDumpShowsEveryCellInHex) {
  TextScreen screen;
  screen.set_text_colour(14);
  screen.set_background_colour(1);
  screen.write_character('A');
  screen.set_text_colour(15);
  screen.set_background_colour(12);  // taken modulo 8
  screen.write_character('B');
  std::string expected = "attrs 1E4F";
  for (int column = 3; column <= 80; ++column) expected += "07";
  expected += "\n";
  // Rows 2..25 keep the start attribute in every cell.
  for (int row = 2; row <= 25; ++row) {
    expected += "attrs ";
    for (int column = 1; column <= 80; ++column) expected += "07";
    expected += "\n";
  }
  EXPECT_EQ(dumped(&dump_attrs, screen), expected);
}

struct SampleRecord {
  uint8_t running;
  int16_t minutes;
  uint16_t wall;
};

const RecordField sample_fields[] = {
    {"running", FieldWidth::u8, offsetof(SampleRecord, running), 0, 1},
    {"minutes", FieldWidth::i16, offsetof(SampleRecord, minutes), -99, 99},
    {"wall", FieldWidth::u16, offsetof(SampleRecord, wall), 0, 65535},
};

TEST(Dumps, TheStateDumpNamesEveryFieldInOrder) {
  struct TheStateDumpNamesEveryFieldInOrderCase {
    SampleRecord record;
    const char* line;
  };
  const TheStateDumpNamesEveryFieldInOrderCase cases[] = {
      {{0, 0, 0}, "state running=0 minutes=0 wall=0\n"},
      {{1, -5, 65535}, "state running=1 minutes=-5 wall=65535\n"},
      {{1, 20, 300}, "state running=1 minutes=20 wall=300\n"},
  };
  for (const TheStateDumpNamesEveryFieldInOrderCase& row : cases) {
    SampleRecord record = row.record;
    StringSink sink;
    TextWriter out(&sink);
    dump_state(RecordView{&record, sample_fields}, out);
    EXPECT_EQ(sink.text(), row.line);
  }
  StringSink empty;
  TextWriter out(&empty);
  dump_state(RecordView{}, out);
  EXPECT_EQ(empty.text(), "state\n");
}

TEST(Dumps, TheBoardDumpListsPositionOneFirstInUpperCaseHex) {
  VirtualBoard board({3, false});
  // Shift the bytes 0xAB, 0x0C, 0xF0 in, first one first, and latch.
  for (uint8_t segments : {uint8_t{0xAB}, uint8_t{0x0C}, uint8_t{0xF0}}) {
    for (int bit = 7; bit >= 0; --bit) {
      const auto data = static_cast<uint8_t>((segments >> bit) & 1);
      board.write_data_port(static_cast<uint8_t>(data | 0x04));
      board.write_data_port(data);
    }
  }
  board.write_data_port(0x02);
  StringSink sink;
  TextWriter out(&sink);
  dump_board(board, out);
  EXPECT_EQ(sink.text(), "board AB 0C F0\n");
}

}  // namespace
}  // namespace sb::testing
