/*
 * Checks that board_layout puts each position of a 12- or 11-position board into one labelled
 * group, with the lamp flag set on the signal group alone, and gives an empty layout for the other
 * sizes tried.
 */
#include "board/board_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace sb::web {
namespace {

TEST(BoardLayout, EveryPositionSitsInExactlyOneGroup) {
  for (uint8_t positions : {uint8_t{12}, uint8_t{11}}) {
    // Positions count from 1, so a 12-position board needs 13 counters; slot 0 stays unused.
    std::vector<int> seen(positions + 1, 0);
    for (const PositionGroup& group : board_layout(positions)) {
      for (uint8_t position : group.positions) {
        // Asserts rather than expects: a position above the board's size would index past the end
        // of seen.
        ASSERT_GE(position, 1) << int{positions};
        ASSERT_LE(position, positions) << int{positions};
        ++seen[position];
      }
    }
    for (int position = 1; position <= positions; ++position) {
      EXPECT_EQ(seen[position], 1) << "position " << position << " of " << int{positions};
    }
  }
}

// A reader is told what each group is; the signal position is a lamp, and only it.
TEST(BoardLayout, EveryGroupIsLabelledAndOnlyTheSignalIsALamp) {
  for (uint8_t positions : {uint8_t{12}, uint8_t{11}}) {
    for (const PositionGroup& group : board_layout(positions)) {
      EXPECT_FALSE(group.label.empty()) << group.name;
      EXPECT_EQ(group.lamp, group.name == "signal") << group.name;
    }
  }
}

TEST(BoardLayout, OtherBoardSizesHaveNoLayout) {
  // 10 and 13 lie just outside the two supported sizes.
  for (uint8_t positions : {uint8_t{0}, uint8_t{10}, uint8_t{13}}) {
    EXPECT_TRUE(board_layout(positions).empty()) << int{positions};
  }
}

}  // namespace
}  // namespace sb::web
