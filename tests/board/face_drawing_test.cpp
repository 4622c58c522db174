// The terminal drawing of the board's face, read the way the audience reads the board: each
// group found by its label, its digits left to right, on the row of the board it belongs to.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/face_text.h"
#include "board_fixture.h"
#include "face_reading.h"

namespace sb::testing {
namespace {

constexpr std::size_t drawing_lines = 6;  // three for each of the board's two rows
constexpr std::size_t top_row_label_line = 1;
constexpr std::size_t bottom_row_label_line = 4;

std::vector<std::string> lines_of(const std::string& drawing) {
  std::vector<std::string> lines;
  std::istringstream stream(drawing);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Where a label appears: its line and column, or line -1 when it does not.
struct Place {
  int line = -1;
  std::size_t column = 0;
};

Place place_of(const std::vector<std::string>& lines, std::string_view label,
               std::size_t occurrence) {
  for (std::size_t line = 0; line < lines.size(); ++line) {
    for (std::size_t found = lines[line].find(label); found != std::string::npos;
         found = lines[line].find(label, found + 1)) {
      if (occurrence-- == 0) return {static_cast<int>(line), found};
    }
  }
  return {};
}

// One group of the face as wired on the 12-position board: the chain positions of its digits
// left to right, the digits a frame puts there, and what the drawing must read after its label.
struct Group {
  const char* label;
  std::size_t occurrence;  // the home fouls are the first "FAULT", the guest fouls the second
  std::size_t label_line;
  std::vector<int> positions_of_12;
  std::vector<FrameSlot> slots;
  std::vector<std::string> reads;
};

// A match at 12:34, period 2, points 56 to 78, fouls 3 and 5, the point lit after the minutes:
// every digit differs, so a digit drawn in another place or order cannot read right.
const std::vector<Group> match_groups = {
    {"HAZAI", 0, top_row_label_line, {7, 8}, {{5, 0}, {6, 0}}, {"5", "6"}},
    {"ORA",
     0,
     top_row_label_line,
     {5, 4, 3, 2},
     {{1, 0}, {2, 1}, {3, 0}, {4, 0}},
     {"1", "2.", "3", "4"}},
    {"VENDEG", 0, top_row_label_line, {9, 10}, {{7, 0}, {8, 0}}, {"7", "8"}},
    {"FAULT", 0, bottom_row_label_line, {11}, {{3, 0}}, {"3"}},
    {"FELIDO", 0, bottom_row_label_line, {6}, {{2, 0}}, {"2"}},
    {"FAULT", 1, bottom_row_label_line, {12}, {{5, 0}}, {"5"}},
};

// The frame for a board of `positions` (12, or 11 lacking position 1): slot i goes to
// position i + 1, the positions no group names stay blank.
std::vector<FrameSlot> frame_of(const std::vector<Group>& groups, int positions) {
  const int missing = 12 - positions;
  std::vector<FrameSlot> frame(static_cast<std::size_t>(positions));
  for (const Group& group : groups) {
    for (std::size_t i = 0; i < group.positions_of_12.size(); ++i) {
      frame[static_cast<std::size_t>(group.positions_of_12[i] - missing - 1)] = group.slots[i];
    }
  }
  return frame;
}

class FaceDrawing : public ::testing::TestWithParam<uint8_t> {};

TEST_P(FaceDrawing, EveryGroupReadsItsValueInReadingOrderOnItsRow) {
  LinkedBoard linked({GetParam(), false}, plain_lines, aux_low);
  linked.send_frame(frame_of(match_groups, GetParam()));
  const std::vector<std::string> lines = lines_of(render_board_text(linked.board()));
  ASSERT_EQ(lines.size(), drawing_lines) << render_board_text(linked.board());

  for (const Group& group : match_groups) {
    const Place place = place_of(lines, group.label, group.occurrence);
    EXPECT_EQ(place.line, static_cast<int>(group.label_line)) << group.label;
    EXPECT_EQ(face_reading::read_group(lines, group.label, group.reads.size(), group.occurrence),
              group.reads)
        << group.label << " #" << group.occurrence << "\n"
        << render_board_text(linked.board());
  }
  // Left to right on each row: home, the middle, guest.
  for (const auto& [left, right] :
       {std::pair{place_of(lines, "HAZAI", 0), place_of(lines, "ORA", 0)},
        std::pair{place_of(lines, "ORA", 0), place_of(lines, "VENDEG", 0)},
        std::pair{place_of(lines, "FAULT", 0), place_of(lines, "FELIDO", 0)},
        std::pair{place_of(lines, "FELIDO", 0), place_of(lines, "FAULT", 1)}}) {
    EXPECT_LT(left.column, right.column) << render_board_text(linked.board());
  }
}

TEST_P(FaceDrawing, AnUnlatchedBoardShowsItsLabelsOverDarkPositions) {
  const VirtualBoard board({GetParam(), false});
  const std::vector<std::string> lines = lines_of(render_board_text(board));
  ASSERT_EQ(lines.size(), drawing_lines);
  for (const Group& group : match_groups) {
    EXPECT_EQ(face_reading::read_group(lines, group.label, group.reads.size(), group.occurrence),
              std::vector<std::string>(group.reads.size(), " "))
        << group.label;
  }
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find_first_of("|_."), std::string::npos) << line;
  }
}

// The host sizes the terminal from the drawing of an empty board: every drawing must have that
// size, whatever it shows, and fit under the 80-column console.
TEST_P(FaceDrawing, EveryLineHasTheWidthOfTheEmptyBoardWithinEightyColumns) {
  const VirtualBoard empty({GetParam(), false});
  const std::size_t width = lines_of(render_board_text(empty)).front().size();
  EXPECT_LE(width, 80u);
  LinkedBoard linked({GetParam(), false}, plain_lines, aux_low);
  linked.send_frame(std::vector<FrameSlot>(GetParam(), FrameSlot{8, 1}));
  for (const VirtualBoard* board : {&empty, &linked.board()}) {
    for (const std::string& line : lines_of(render_board_text(*board))) {
      EXPECT_EQ(line.size(), width) << render_board_text(*board);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BoardSizes, FaceDrawing, ::testing::Values(uint8_t{12}, uint8_t{11}),
                         [](const ::testing::TestParamInfo<uint8_t>& size) {
                           return std::to_string(size.param) + "_positions";
                         });

// The signal lamp, lit alone, is the one lit cell of the bottom row, drawn after its label
// between the period and the guest fouls.
TEST(FaceDrawing, TheSignalLampSitsBetweenThePeriodAndTheGuestFouls) {
  LinkedBoard linked({12, false}, plain_lines, aux_low);
  std::vector<FrameSlot> frame(12);
  frame[0] = FrameSlot{8, 0};
  linked.send_frame(frame);
  const std::vector<std::string> lines = lines_of(render_board_text(linked.board()));
  ASSERT_EQ(lines.size(), drawing_lines);
  const Place period = place_of(lines, "FELIDO", 0);
  const Place signal = place_of(lines, "JELZES", 0);
  const Place guest_fouls = place_of(lines, "FAULT", 1);
  EXPECT_GT(signal.column, period.column + std::string_view("FELIDO").size() + 4);
  const std::size_t after_period = signal.column + std::string_view("JELZES").size() + 1;
  std::size_t lit_first = std::string::npos;
  for (std::size_t line = 3; line < drawing_lines; ++line) {
    const std::size_t lit = lines[line].find_first_of("|_");
    ASSERT_NE(lit, std::string::npos) << render_board_text(linked.board());
    lit_first = std::min(lit_first, lit);
    EXPECT_LT(lines[line].find_last_of("|_"), guest_fouls.column)
        << render_board_text(linked.board());
  }
  EXPECT_GE(lit_first, after_period) << render_board_text(linked.board());
  EXPECT_EQ(face_reading::digit_at(lines, 3, lit_first), "8") << render_board_text(linked.board());
  for (std::size_t line = 0; line < 3; ++line) {
    EXPECT_EQ(lines[line].find_first_of("|_"), std::string::npos) << lines[line];
  }
}

}  // namespace
}  // namespace sb::testing
