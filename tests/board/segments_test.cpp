// What the audience reads off a position, and the text drawing of the board.

#include <gtest/gtest.h>

#include "board/face_text.h"
#include "board_fixture.h"

namespace sb::testing {
namespace {

TEST(DescribeSegments, NamesWhatAPositionShows) {
  struct NamesWhatAPositionShowsCase {
    uint8_t segments;
    const char* shows;
  };
  // Bits 7..0: f, point, d, b, g, e, c, a.
  const NamesWhatAPositionShowsCase cases[] = {
      {0b1011'0111, "0"},       {0b0001'0010, "1"}, {0b0011'1101, "2"},   {0b0011'1011, "3"},
      {0b1001'1010, "4"},       {0b1010'1011, "5"}, {0b1010'1111, "6"},   {0b0001'0011, "7"},
      {0b1011'1111, "8"},       {0b1011'1011, "9"}, {0b0000'0000, " "},   {0b1001'1110, "H"},
      {0b1010'0000, "d and f"}, {0b0010'0000, "d"}, {0b1111'1111, "8."},  {0b0100'0000, " ."},
      {0b0000'1100, "eg"},      {0b0001'0000, "b"}, {0b0000'1000, "g"},   {0b0000'0100, "e"},
      {0b0000'0010, "c"},       {0b1000'0000, "f"}, {0b0101'0001, "ab."}, {0b1110'0000, "d and f."},
      {0b1001'1111, "abcefg"},
  };
  for (const NamesWhatAPositionShowsCase& c : cases) {
    EXPECT_EQ(describe_segments(c.segments), c.shows) << "segments " << int{c.segments};
  }
}

// Boards of a size without a known face are drawn as one row in chain order.
TEST(RenderText, DrawsEveryPositionInSevenSegmentArt) {
  LinkedBoard linked({4, false}, plain_lines, aux_low);
  linked.send_frame({{8, 1}, {1, 0}, {glyph_blank, 0}, {raw_letter_h, 0}});
  EXPECT_EQ(render_board_text(linked.board()),
            " _              \n"
            "|_|   |     |_| \n"
            "|_|.  |     | | \n");
}

TEST(RenderText, ABoardThatWasNeverLatchedIsDark) {
  const VirtualBoard board({10, false});
  EXPECT_EQ(render_board_text(board), std::string(40, ' ') + "\n" + std::string(40, ' ') + "\n" +
                                          std::string(40, ' ') + "\n");
  EXPECT_EQ(board.latched_frames(), 0u);
}

}  // namespace
}  // namespace sb::testing
