// The board link drives the virtual board; the board's own reading of the port lines must show
// what the link meant to send.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/face_text.h"
#include "board_fixture.h"

namespace sb::testing {
namespace {

struct LinkVariant {
  const char* name;
  const LineProperties* properties;
  uint8_t aux;
};

// Every combination of lines an edition drives its board with.
const LinkVariant link_variants[] = {
    {"no aux line", &plain_lines, aux_low},
    {"aux line high", &plain_lines, aux_high},
    {"signal glyphs, aux high", &signal_lines, aux_high},
    {"relatch low, slow settle", &relatching_lines, aux_low},
};

const uint8_t board_sizes[] = {12, 11};

struct GlyphCase {
  GlyphCode code;
  uint8_t dot;
  const char* shows;
};

const GlyphCase glyph_cases[] = {
    {0, 0, "0"},  {1, 0, "1"},  {2, 0, "2"},  {3, 0, "3"},   {4, 0, "4"},  {5, 0, "5"},
    {6, 0, "6"},  {7, 0, "7"},  {8, 0, "8"},  {9, 0, "9"},   {10, 0, " "}, {0, 1, "0."},
    {1, 1, "1."}, {2, 1, "2."}, {3, 1, "3."}, {4, 1, "4."},  {5, 1, "5."}, {6, 1, "6."},
    {7, 1, "7."}, {8, 1, "8."}, {9, 1, "9."}, {10, 1, " ."}, {3, 2, "3"},  {10, 2, " "},
};

TEST(LinkIntoBoard, EveryGlyphShowsItsDigitAtEveryPosition) {
  for (const LinkVariant& variant : link_variants) {
    for (uint8_t size : board_sizes) {
      for (const GlyphCase& glyph : glyph_cases) {
        SCOPED_TRACE(std::string(variant.name) + ", " + std::to_string(size) + " positions, code " +
                     std::to_string(glyph.code) + " dot " + std::to_string(glyph.dot));
        LinkedBoard linked({size, false}, *variant.properties, variant.aux);
        linked.send_frame(std::vector<FrameSlot>(size, FrameSlot{glyph.code, glyph.dot}));
        for (int position = 1; position <= size; ++position) {
          EXPECT_EQ(describe_segments(linked.board().displayed(position)), glyph.shows)
              << "position " << position;
        }
      }
    }
  }
}

TEST(LinkIntoBoard, TheFirstSlotSentShowsAtTheFarthestPosition) {
  for (const LinkVariant& variant : link_variants) {
    for (uint8_t size : board_sizes) {
      SCOPED_TRACE(std::string(variant.name) + ", " + std::to_string(size) + " positions");
      std::vector<FrameSlot> slots;
      for (uint8_t slot = 0; slot < size; ++slot) {
        slots.push_back(
            FrameSlot{static_cast<GlyphCode>(slot % 10), static_cast<uint8_t>(slot % 3 == 0)});
      }
      LinkedBoard linked({size, false}, *variant.properties, variant.aux);
      linked.send_frame(slots);
      for (int position = 1; position <= size; ++position) {
        const FrameSlot& sent = slots[static_cast<size_t>(position - 1)];
        const std::string expected = std::to_string(sent.code) + (sent.dot == 1 ? "." : "");
        EXPECT_EQ(describe_segments(linked.board().displayed(position)), expected)
            << "position " << position;
      }
      EXPECT_EQ(linked.board().latched_frames(), 1u);
    }
  }
}

struct RawCodeCase {
  const LineProperties* properties;
  GlyphCode code;
  uint8_t dot;
  uint8_t shown_byte;
  const char* shows;
};

const RawCodeCase raw_cases[] = {
    {&plain_lines, 0x9E, 0, 0x9E, "H"},       {&signal_lines, 0x9E, 1, 0xDE, "H."},
    {&plain_lines, 0x0C, 0, 0x0C, "eg"},      {&plain_lines, 0x0D, 0, 0x0D, "aeg"},
    {&plain_lines, 0x80, 0, 0x80, "f"},       {&plain_lines, 0x40, 0, 0x40, " ."},
    {&plain_lines, 0xFF, 0, 0xFF, "8."},      {&signal_lines, 100, 0, 0x00, " "},
    {&signal_lines, 101, 0, 0xA0, "d and f"}, {&signal_lines, 103, 0, 0x20, "d"},
    {&plain_lines, 101, 0, 0x65, "ade."},     {&plain_lines, 103, 0, 0x67, "acde."},
    {&plain_lines, 100, 0, 0x64, "de."},
};

TEST(LinkIntoBoard, CodesWithoutARowShowTheirOwnSegments) {
  for (const RawCodeCase& raw : raw_cases) {
    for (uint8_t size : board_sizes) {
      SCOPED_TRACE("code " + std::to_string(raw.code) + " dot " + std::to_string(raw.dot) + ", " +
                   std::to_string(size) + " positions");
      LinkedBoard linked({size, false}, *raw.properties, aux_high);
      std::vector<FrameSlot> slots(size, FrameSlot{glyph_blank, 0});
      slots[0] = FrameSlot{raw.code, raw.dot};
      slots[size - 1u] = FrameSlot{raw.code, raw.dot};
      linked.send_frame(slots);
      for (int position : {1, static_cast<int>(size)}) {
        EXPECT_EQ(linked.board().displayed(position), raw.shown_byte) << "position " << position;
        EXPECT_EQ(describe_segments(linked.board().displayed(position)), raw.shows);
      }
      EXPECT_EQ(describe_segments(linked.board().displayed(2)), " ");
    }
  }
}

std::vector<FrameSlot> counting_frame(uint8_t size, uint8_t first) {
  std::vector<FrameSlot> slots;
  for (uint8_t slot = 0; slot < size; ++slot) {
    slots.push_back(FrameSlot{static_cast<GlyphCode>((first + slot) % 10), 0});
  }
  return slots;
}

std::vector<uint8_t> shown(const VirtualBoard& board) {
  return {board.displayed_bytes().begin(), board.displayed_bytes().end()};
}

// Eight clock pulses carrying the data line, as a keypad scan makes them.
void eight_extra_bits(BoardLink& link, uint8_t data) {
  link.lines.data_line = data;
  for (int bit = 0; bit < 8; ++bit) clock_pulse(link);
}

TEST(LinkIntoBoard, EightExtraBitsBeforeAFrameArePushedPastTheFarEnd) {
  for (uint8_t size : board_sizes) {
    for (uint8_t data : {uint8_t{0}, uint8_t{1}}) {
      for (bool latch_low_first : {false, true}) {
        SCOPED_TRACE(std::to_string(size) + " positions, data line " + std::to_string(data) +
                     (latch_low_first ? ", after begin_frame" : ", after end_frame"));
        LinkedBoard reference({size, false}, plain_lines, aux_high);
        reference.send_frame(counting_frame(size, 3));

        LinkedBoard linked({size, false}, plain_lines, aux_high);
        linked.send_frame(counting_frame(size, 7));
        const std::vector<uint8_t> first = shown(linked.board());
        if (latch_low_first) {
          begin_frame(linked.link);
          eight_extra_bits(linked.link, data);
          for (const FrameSlot& slot : counting_frame(size, 3)) {
            send_slot(linked.link, slot.code, slot.dot);
          }
          end_frame(linked.link);
        } else {
          eight_extra_bits(linked.link, data);
          EXPECT_EQ(shown(linked.board()), first) << "the extra bits show before a latch";
          linked.send_frame(counting_frame(size, 3));
        }
        EXPECT_EQ(shown(linked.board()), shown(reference.board()));
        EXPECT_EQ(linked.board().latched_frames(), 2u);
      }
    }
  }
}

TEST(LinkIntoBoard, SlotsWithoutTheLatchStepChangeNothingShown) {
  LinkedBoard linked({12, false}, plain_lines, aux_low);
  linked.send_frame(counting_frame(12, 0));
  const std::vector<uint8_t> first = shown(linked.board());
  begin_frame(linked.link);
  for (const FrameSlot& slot : counting_frame(12, 5)) send_slot(linked.link, slot.code, slot.dot);
  EXPECT_EQ(shown(linked.board()), first);
  end_frame(linked.link);
  EXPECT_NE(shown(linked.board()), first);
}

}  // namespace
}  // namespace sb::testing
