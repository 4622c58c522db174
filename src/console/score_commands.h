#pragma once
// The points and team-foul commands of every console edition: one table of which field each
// command changes and by which rule, with the edition's maximums as data.

#include <cstdint>

#include "console/key_dispatch.h"

namespace sb {

struct ScoreFields {
  uint8_t& home_score;
  uint8_t& guest_score;
  uint8_t& home_fouls;
  uint8_t& guest_fouls;
};

struct ScoreLimits {
  uint8_t max_score;
  uint8_t max_fouls;
};

// Performs HomePlusOne .. GuestFoul on the fields and returns true; any other command changes
// nothing and returns false.
bool apply_score_command(Command command, const ScoreFields& fields, const ScoreLimits& limits);

}  // namespace sb
