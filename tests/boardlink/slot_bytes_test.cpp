// Slots and frames on the data port: the sixteen writes of a slot, the segment byte each code and
// dot give, and the latch steps around a frame.

#include <gtest/gtest.h>

#include <string>

#include "boardlink/frame.h"
#include "edition_lines.h"

namespace sb::testing {
namespace {

struct SlotCase {
  const char* edition;
  const LineProperties* lines;
  uint8_t aux;
};

// The editions are split by aux value because the clock and data bits of a slot are the same for
// both groups; the aux line adds 8 to each write or nothing.
const SlotCase aux_high_slots[] = {
    {"countdown-console", &countdown_lines, 8},
    {"countup-console", &countup_lines, 8},
    {"countup-horn-console, horn line 8", &countup_horn_lines, 8},
};
const SlotCase aux_low_slots[] = {
    {"countup-horn-console, horn line 0", &countup_horn_lines, 0},
    {"countup-11-console", &countup_11_lines, 0},
    {"lamp-test", &lamp_test_line_properties, 0},
};

void expect_slot_of_zero(const SlotCase& slot, const std::vector<std::string>& expected) {
  SCOPED_TRACE(slot.edition);
  RecordingPlatform port;
  BoardLink link{&port, slot.lines, slot.aux, LineState{}};
  send_slot(link, 0, 0);
  EXPECT_EQ(port.log, expected);
}

// Code 0 is segment byte 0xB7, 1011 0111, sent from the top bit. A 1 goes out as clock and data
// up, then data alone (0x0D, 0x09 with aux 8); a 0 goes out as 0x0C, 0x08.
TEST(SlotBytes, CodeZeroWithoutTheDotInBothByteForms) {
  for (const SlotCase& slot : aux_high_slots) {
    expect_slot_of_zero(slot, data_writes({0x0D, 0x09, 0x0C, 0x08, 0x0D, 0x09, 0x0D, 0x09, 0x0C,
                                           0x08, 0x0D, 0x09, 0x0D, 0x09, 0x0D, 0x09}));
  }
  for (const SlotCase& slot : aux_low_slots) {
    expect_slot_of_zero(slot, data_writes({0x05, 0x01, 0x04, 0x00, 0x05, 0x01, 0x05, 0x01, 0x04,
                                           0x00, 0x05, 0x01, 0x05, 0x01, 0x05, 0x01}));
  }
}

// The segment byte that went out in a slot's writes, read back from the data bit of each rising
// clock edge, most significant first; the falling edge must keep the bit.
uint8_t byte_on_the_wire(const std::vector<std::string>& log) {
  // This expectation does not stop the function, so the loop condition below keeps the reads in
  // range for a log of a wrong or odd length, an empty one included.
  EXPECT_EQ(log.size(), 16u);
  uint8_t segments = 0;
  for (size_t bit = 0; bit + 1 < log.size(); bit += 2) {
    // Two characters are skipped, the port letter and the space, which leaves the hex digits: "D
    // 0D" gives 0x0D.
    const auto rising = static_cast<uint8_t>(std::stoi(log[bit].substr(2), nullptr, 16));
    const auto falling = static_cast<uint8_t>(std::stoi(log[bit + 1].substr(2), nullptr, 16));
    EXPECT_EQ(rising & clock_weight, clock_weight) << "write " << bit;
    EXPECT_EQ(falling & clock_weight, 0) << "write " << bit + 1;
    EXPECT_EQ(rising & data_weight, falling & data_weight) << "write " << bit;
    // data_weight is 1, so the masked bit can be added as it is after the doubling. Rising edges
    // 0x05, 0x04, 0x05 take the value through 1, 2 and 5.
    segments = static_cast<uint8_t>(segments * 2 + (rising & data_weight));
  }
  return segments;
}

struct GlyphRow {
  GlyphCode code;
  uint8_t segments;
};

// Segments a b c d e f g on bits 0 4 1 5 2 7 3.
const GlyphRow digit_rows[] = {{0, 0xB7}, {1, 0x12}, {2, 0x3D}, {3, 0x3B}, {4, 0x9A}, {5, 0xAB},
                               {6, 0xAF}, {7, 0x13}, {8, 0xBF}, {9, 0xBB}, {10, 0x00}};

// The horn edition needs one aux value here, because byte_on_the_wire looks at the clock and data
// bits alone and the aux bit cannot change its result.
const SlotCase every_edition[] = {
    {"countdown-console", &countdown_lines, 8},       {"countup-console", &countup_lines, 8},
    {"countup-horn-console", &countup_horn_lines, 0}, {"countup-11-console", &countup_11_lines, 0},
    {"lamp-test", &lamp_test_line_properties, 0},
};

TEST(SlotBytes, EveryDigitGoesOutAsItsGlyphRowWithAndWithoutTheDot) {
  for (const SlotCase& edition : every_edition) {
    for (const GlyphRow& row : digit_rows) {
      for (uint8_t dot : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(std::string(edition.edition) + ", code " + std::to_string(row.code) +
                     ", dot " + std::to_string(dot));
        RecordingPlatform port;
        BoardLink link{&port, edition.lines, edition.aux, LineState{}};
        send_slot(link, row.code, dot);
        // The dot is bit 6, which no digit row uses, so OR is enough here: 0xB7 with the dot is
        // 0xF7. Raw codes can have that bit set already; dot_cases covers them.
        EXPECT_EQ(byte_on_the_wire(port.log), row.segments | (dot == 1 ? 0x40 : 0x00));
      }
    }
  }
}

struct DotCase {
  const char* what;
  const LineProperties* lines;
  GlyphCode code;
  uint8_t dot;
  uint8_t segments;
};

// A code with a glyph row takes the row's byte, and other codes go out as they are. Code 101 has a
// row with countdown_lines and gives 0xA0 there, but goes out as 101 with countup_lines. The dot
// adds 0x40 when its flag is exactly 1, and the sum wraps at 256: 0xFF + 0x40 = 0x13F, kept as
// 0x3F.
const DotCase dot_cases[] = {
    {"a dot flag of 2 adds nothing", &countup_lines, 3, 2, 0x3B},
    {"a dot flag of 255 adds nothing", &countdown_lines, 8, 255, 0xBF},
    {"blank with the dot lights the point only", &countup_lines, 10, 1, 0x40},
    {"8 with the dot lights everything", &lamp_test_line_properties, 8, 1, 0xFF},
    {"0x9E has no row: H", &countdown_lines, 158, 0, 0x9E},
    {"H with the dot", &countdown_lines, 158, 1, 0xDE},
    {"no signal", &countdown_lines, 100, 0, 0x00},
    {"horn signal: d and f", &countdown_lines, 101, 0, 0xA0},
    {"attack signal: d", &countdown_lines, 103, 0, 0x20},
    {"horn signal with the dot", &countdown_lines, 101, 1, 0xE0},
    {"signal codes go raw without the signal rows", &countup_lines, 101, 0, 101},
    {"signal codes go raw in lamp-test", &lamp_test_line_properties, 103, 0, 103},
    {"signal codes go raw in countup-11-console", &countup_11_lines, 100, 0, 100},
    {"the dot is added modulo 256 to a raw code", &countup_lines, 0xFF, 1, 0x3F},
    {"countup-11-console uses the digit rows with the dot", &countup_11_lines, 5, 1, 0xEB},
    {"countup-11-console blank", &countup_11_lines, 10, 0, 0x00},
};

TEST(SlotBytes, DotAndRawCodeRules) {
  for (const DotCase& row : dot_cases) {
    SCOPED_TRACE(row.what);
    // The byte is checked here directly and again below through send_slot, so a failure of the
    // second check alone points at the shifting out and not at the glyph lookup.
    EXPECT_EQ(segment_byte(*row.lines, row.code, row.dot), row.segments);
    RecordingPlatform port;
    BoardLink link{&port, row.lines, aux_line_low, LineState{}};
    send_slot(link, row.code, row.dot);
    EXPECT_EQ(byte_on_the_wire(port.log), row.segments);
  }
}

// Three blank slots make 48 writes with data 0, so the bytes show the clock and aux lines alone.
// The aux line turns between writes 15 and 16, counted from 0, and the turn causes no write of its
// own: the first slot repeats 0x04, 0x00 and the later ones 0x0C, 0x08 when it is turned high.
TEST(FrameBytes, TheFrameTurnsTheAuxLineAfterItsFirstSlot) {
  struct TheFrameTurnsTheAuxLineAfterItsFirstSlotCase {
    const char* what;
    uint8_t after_first_slot;
    int aux_later;  // the aux line of the second and third slots' writes
  };
  for (const TheFrameTurnsTheAuxLineAfterItsFirstSlotCase& row :
       {TheFrameTurnsTheAuxLineAfterItsFirstSlotCase{"turned high", aux_line_high, 0x08},
        TheFrameTurnsTheAuxLineAfterItsFirstSlotCase{"kept", keep_aux_line, 0x00}}) {
    SCOPED_TRACE(row.what);
    RecordingPlatform port;
    BoardLink link{&port, &countup_horn_lines, aux_line_low, LineState{}};
    Frame frame;
    for (int slot = 0; slot < 3; ++slot) frame.add({glyph_blank, 0});
    frame.aux_line_after_first_slot = row.after_first_slot;
    send_frame_slots(link, frame);
    std::vector<std::string> lines;
    for (int write = 0; write < 48; ++write) {
      const int aux = write < 16 ? 0x00 : row.aux_later;
      lines.push_back(port_line('D', static_cast<uint8_t>((write % 2 == 0 ? 0x04 : 0x00) + aux)));
    }
    EXPECT_EQ(port.log, lines);
  }
}

struct FrameEdgeCase {
  const char* edition;
  const LineProperties* lines;
  uint8_t aux;
  uint8_t data;
  std::vector<std::string> begin;
  std::vector<std::string> end;
};

// begin_frame lowers the latch and end_frame raises it. With countup_11_lines the latch is then
// lowered again, which takes a second write: with data 1 the end is 0x03, 0x01.
TEST(FrameBytes, TheLatchStepsAroundTheSlots) {
  const FrameEdgeCase cases[] = {
      {"lamp-test", &lamp_test_line_properties, 0, 0, data_writes({0x00}), data_writes({0x02})},
      {"lamp-test", &lamp_test_line_properties, 0, 1, data_writes({0x01}), data_writes({0x03})},
      {"countdown-console", &countdown_lines, 8, 1, data_writes({0x09}), data_writes({0x0B})},
      {"countup-console", &countup_lines, 8, 0, data_writes({0x08}), data_writes({0x0A})},
      {"countup-11-console", &countup_11_lines, 0, 1, data_writes({0x01}),
       data_writes({0x03, 0x01})},
      {"countup-11-console", &countup_11_lines, 0, 0, data_writes({0x00}),
       data_writes({0x02, 0x00})},
  };
  for (const FrameEdgeCase& row : cases) {
    SCOPED_TRACE(std::string(row.edition) + ", data " + std::to_string(row.data));
    RecordingPlatform port;
    // The latch starts high so that begin_frame has something to lower. The data bit plays the
    // part of one left by earlier traffic, and both steps must carry it unchanged.
    BoardLink link{&port, row.lines, row.aux, LineState{row.data, 0, latch_weight}};
    begin_frame(link);
    EXPECT_EQ(port.log, row.begin);
    // Without this clear, the second comparison would also see the write of begin_frame.
    port.log.clear();
    end_frame(link);
    EXPECT_EQ(port.log, row.end);
    EXPECT_EQ(link.lines.latch_line, row.lines->relatch_low_after_frame ? 0 : latch_weight);
  }
}

}  // namespace
}  // namespace sb::testing
