#pragma once
// The points and team-foul commands of every console edition: one table of which field each
// command changes and by which rule, with the edition's maximums as data.

#include <cstdint>

#include "console/key_dispatch.h"
#include "console/score_rules.h"

namespace sb {

// Performs HomePlusOne .. GuestFoul on the fields and returns true; any other command changes
// nothing and returns false.
bool apply_score_command(Command command, const ScoreFields& fields, const ScoreLimits& limits);

}  // namespace sb
