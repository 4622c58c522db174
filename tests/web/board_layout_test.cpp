#include "web/board_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace sb::web {
namespace {

std::map<std::string, std::vector<uint8_t>> groups_by_name(uint8_t positions) {
  std::map<std::string, std::vector<uint8_t>> groups;
  for (const PositionGroup& group : board_layout(positions)) {
    groups[std::string(group.name)] = group.positions;
  }
  return groups;
}

TEST(BoardLayout, EveryPositionSitsInExactlyOneGroup) {
  for (uint8_t positions : {uint8_t{12}, uint8_t{11}}) {
    std::vector<int> seen(positions + 1, 0);
    for (const PositionGroup& group : board_layout(positions)) {
      for (uint8_t position : group.positions) {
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

// The positions follow the frames: on 12 positions slot 1 is the horn or signal, slots 2..5 the
// clock with the seconds units first, 6 the period, 7..10 the points tens first, 11 and 12 the
// fouls; the 11-position frame is the same list without its first slot.
struct GroupCase {
  uint8_t positions;
  const char* group;
  std::vector<uint8_t> left_to_right;
};

TEST(BoardLayout, GroupsReadLeftToRightAsTheAudienceReadsThem) {
  const GroupCase cases[] = {
      {12, "clock", {5, 4, 3, 2}},    {12, "home_points", {7, 8}}, {12, "guest_points", {9, 10}},
      {12, "period", {6}},            {12, "home_fouls", {11}},    {12, "guest_fouls", {12}},
      {12, "signal", {1}},            {11, "clock", {4, 3, 2, 1}}, {11, "home_points", {6, 7}},
      {11, "guest_points", {8, 9}},   {11, "period", {5}},         {11, "home_fouls", {10}},
      {11, "guest_fouls", {11}},
  };
  for (const GroupCase& c : cases) {
    const auto groups = groups_by_name(c.positions);
    ASSERT_TRUE(groups.contains(c.group)) << c.group << " on " << int{c.positions};
    EXPECT_EQ(groups.at(c.group), c.left_to_right) << c.group << " on " << int{c.positions};
  }
  EXPECT_FALSE(groups_by_name(11).contains("signal"));
}

TEST(BoardLayout, OtherBoardSizesHaveNoLayout) {
  for (uint8_t positions : {uint8_t{0}, uint8_t{10}, uint8_t{13}}) {
    EXPECT_TRUE(board_layout(positions).empty()) << int{positions};
  }
}

}  // namespace
}  // namespace sb::web
