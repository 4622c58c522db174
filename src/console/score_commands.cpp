/*
 * Applies a score command to one side's points or fouls by way of a table. The matching row names
 * the side and the rule; the two together choose the field, and the rule computes its new value.
 * No lock is taken here, so a caller that shares the fields with the tick must provide it.
 */
#include "console/score_commands.h"

#include "console/score_rules.h"

namespace sb {
namespace {

enum class Side : uint8_t { home, guest };
enum class ScoreRule : uint8_t { add_one, add_two, remove_one, add_foul };

struct ScoreCommand {
  Command command;
  Side side;
  ScoreRule rule;
};

// The search stops at the first match, so a command needs exactly one row here.
constexpr ScoreCommand score_commands[] = {
    {Command::HomePlusOne, Side::home, ScoreRule::add_one},
    {Command::HomePlusTwo, Side::home, ScoreRule::add_two},
    {Command::HomeMinusOne, Side::home, ScoreRule::remove_one},
    {Command::HomeFoul, Side::home, ScoreRule::add_foul},
    {Command::GuestPlusOne, Side::guest, ScoreRule::add_one},
    {Command::GuestPlusTwo, Side::guest, ScoreRule::add_two},
    {Command::GuestMinusOne, Side::guest, ScoreRule::remove_one},
    {Command::GuestFoul, Side::guest, ScoreRule::add_foul},
};

uint8_t& field_of(const ScoreCommand& score, const ScoreFields& fields) {
  const bool home = score.side == Side::home;
  // The foul rule selects the foul counter; the three point rules share the score.
  if (score.rule == ScoreRule::add_foul) return home ? fields.home_fouls : fields.guest_fouls;
  return home ? fields.home_score : fields.guest_score;
}

uint8_t apply_rule(ScoreRule rule, uint8_t value, const ScoreLimits& limits) {
  switch (rule) {
    case ScoreRule::add_one: return add_points(value, 1, limits.max_score);
    // A wrap lands on 0 and drops the remainder: with a maximum of 99, 99 plus 2 gives 0, not 1.
    case ScoreRule::add_two: return add_points(value, 2, limits.max_score);
    case ScoreRule::remove_one: return remove_point(value, limits.max_score);
    case ScoreRule::add_foul: return add_foul(value, limits.max_fouls);
  }
  // The four rules return above; another enum value would leave the field as it was.
  return value;
}

}  // namespace

bool apply_score_command(Command command, const ScoreFields& fields, const ScoreLimits& limits) {
  for (const ScoreCommand& score : score_commands) {
    if (score.command != command) continue;
    uint8_t& value = field_of(score, fields);
    value = apply_rule(score.rule, value, limits);
    return true;
  }
  return false;
}

}  // namespace sb
