/*
 * Checks the arithmetic for points and fouls against a table of values before and after. Each row
 * names a rule, which apply turns into a call of the matching function with the row's maximum, and
 * one test compares the result.
 */
#include "console/score_rules.h"

#include <gtest/gtest.h>

namespace sb {
namespace {

enum class Rule { plus_one, plus_two, minus_one, foul };

struct ScoreCase {
  Rule rule;
  uint8_t before;
  uint8_t maximum;
  uint8_t after;
};

// The int conversions are needed because a stream prints uint8_t as a character, not as a number.
void PrintTo(const ScoreCase& row, std::ostream* out) {
  *out << "rule " << static_cast<int>(row.rule) << " on " << int{row.before} << " up to "
       << int{row.maximum};
}

uint8_t apply(const ScoreCase& c) {
  switch (c.rule) {
    case Rule::plus_one: return add_points(c.before, 1, c.maximum);
    case Rule::plus_two: return add_points(c.before, 2, c.maximum);
    case Rule::minus_one: return remove_point(c.before, c.maximum);
    case Rule::foul: return add_foul(c.before, c.maximum);
  }
  return 0;
}

class ScoreRules : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(ScoreRules, WrapAtTheEditionsMaximum) { EXPECT_EQ(apply(GetParam()), GetParam().after); }

// Passing the maximum wraps to 0 and drops any excess: 98 plus two with a maximum of 99 gives 0,
// not 1, while 97 plus two still reaches 99. Taking a point from 0 goes to the maximum.
INSTANTIATE_TEST_SUITE_P(
    CountUpAndCountdownMaxima, ScoreRules,
    ::testing::Values(
        // points up to 99, fouls up to 6
        ScoreCase{Rule::plus_one, 7, 99, 8}, ScoreCase{Rule::plus_one, 98, 99, 99},
        ScoreCase{Rule::plus_one, 99, 99, 0}, ScoreCase{Rule::plus_two, 97, 99, 99},
        ScoreCase{Rule::plus_two, 98, 99, 0}, ScoreCase{Rule::plus_two, 99, 99, 0},
        ScoreCase{Rule::plus_two, 0, 99, 2}, ScoreCase{Rule::minus_one, 0, 99, 99},
        ScoreCase{Rule::minus_one, 1, 99, 0}, ScoreCase{Rule::minus_one, 99, 99, 98},
        ScoreCase{Rule::foul, 5, 6, 6}, ScoreCase{Rule::foul, 6, 6, 0},
        ScoreCase{Rule::foul, 0, 6, 1},
        // points up to 199, fouls up to 8
        ScoreCase{Rule::plus_one, 99, 199, 100}, ScoreCase{Rule::plus_one, 199, 199, 0},
        ScoreCase{Rule::plus_two, 197, 199, 199}, ScoreCase{Rule::plus_two, 198, 199, 0},
        ScoreCase{Rule::plus_two, 199, 199, 0}, ScoreCase{Rule::minus_one, 0, 199, 199},
        ScoreCase{Rule::foul, 7, 8, 8}, ScoreCase{Rule::foul, 8, 8, 0}));

}  // namespace
}  // namespace sb
