#pragma once
// The wrap-around rules of points and team fouls, with the edition's maximum as a parameter.

#include <cstdint>

namespace sb {

// The points and the team fouls of both sides in an edition's match record.
struct ScoreFields {
  uint8_t& home_score;
  uint8_t& guest_score;
  uint8_t& home_fouls;
  uint8_t& guest_fouls;
};

// An edition's maximums.
struct ScoreLimits {
  uint8_t max_score;
  uint8_t max_fouls;
};

// Points plus 1 or 2; a result above the maximum becomes 0 (with 99: 99 + 1 and 98 + 2 give 0).
constexpr uint8_t add_points(uint8_t score, uint8_t points, uint8_t max_score) {
  const int sum = score + points;
  return sum > max_score ? uint8_t{0} : static_cast<uint8_t>(sum);
}

// Points minus 1; 0 becomes the maximum.
constexpr uint8_t remove_point(uint8_t score, uint8_t max_score) {
  return score == 0 ? max_score : static_cast<uint8_t>(score - 1);
}

// One more team foul; the maximum becomes 0.
constexpr uint8_t add_foul(uint8_t fouls, uint8_t max_fouls) {
  return fouls >= max_fouls ? uint8_t{0} : static_cast<uint8_t>(fouls + 1);
}

}  // namespace sb
