#include "countup/countup_commands.h"

#include "console/score_commands.h"

namespace sb {
namespace {

// The points and fouls, for the points and foul commands.
ScoreFields score_fields(CountupState& state) {
  return {state.home_score, state.guest_score, state.home_fouls, state.guest_fouls};
}

constexpr int16_t short_limit_minutes = 20;
constexpr int16_t long_limit_minutes = 30;

bool at_zero(const CountupState& state) { return state.minutes == 0 && state.seconds == 0; }

CommandAnswer taken_with_beep(bool taken) {
  return taken ? CommandAnswer::short_beep : CommandAnswer::silent;
}

}  // namespace

bool toggle_running(CountupState& state) {
  if (state.minutes == state.limit_minutes && state.seconds == 0) return false;
  state.running = state.running == 0 ? 1 : 0;
  return true;
}

bool next_period_accepted(const CountupState& state) {
  return state.minutes == state.limit_minutes || at_zero(state);
}

void change_period(CountupState& state) {
  state.period = state.period == 1 ? 2 : 1;
  if (state.period == 1) {
    state.home_score = 0;
    state.guest_score = 0;
  }
  state.minutes = 0;
  state.seconds = 0;
  state.home_fouls = 0;
  state.guest_fouls = 0;
}

bool toggle_limit(CountupState& state) {
  if (!at_zero(state)) return false;
  state.limit_minutes =
      state.limit_minutes == long_limit_minutes ? short_limit_minutes : long_limit_minutes;
  return true;
}

CommandAnswer apply_countup_command(CountupState& state, const CountupEdition& edition,
                                    Command command) {
  switch (command) {
    case Command::StartStop: return start_stop_answer(toggle_running(state));
    case Command::ToggleLimit: return taken_with_beep(toggle_limit(state));
    case Command::NextPeriod:
      return next_period_accepted(state) ? CommandAnswer::beep_before_change
                                         : CommandAnswer::silent;
    case Command::SoundHorn: state.horn_ticks = edition.sound_horn_ticks; break;
    case Command::ToggleHornEnable: state.horn_enabled = state.horn_enabled == 1 ? 0 : 1; break;
    default: apply_score_command(command, score_fields(state), countup_score_limits); break;
  }
  return CommandAnswer::silent;
}

void change_after_beep(CountupState& state, Command command) {
  if (command == Command::NextPeriod) change_period(state);
}

}  // namespace sb
