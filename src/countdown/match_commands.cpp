#include "countdown/match_commands.h"

#include "console/score_rules.h"

namespace sb {

bool start_stop(CountdownState& state) {
  const bool refused = state.minutes == 0 && state.seconds == 0 && state.hundredths == 0;
  if (!refused) state.running = state.running != 0 ? 0 : 1;
  if (state.running == 0) state.attack_running = 0;
  if (state.running != 0 && state.seconds == state.attack_seconds &&
      state.hundredths == state.attack_hundredths) {
    state.attack_running = 1;
  }
  return refused;
}

void next_period(CountdownState& state) {
  state.period = state.period == extra_period ? int16_t{1} : static_cast<int16_t>(state.period + 1);
  state.seconds = 0;
  state.hundredths = reset_hundredths;
  if (state.period < extra_period) {
    state.minutes = full_period_minutes;
    state.home_fouls = 0;
    state.guest_fouls = 0;
  } else {
    state.minutes = extra_period_minutes;
  }
}

void resume_attack(CountdownState& state) {
  if (state.running == 0) return;
  state.attack_running = 1;
  if (state.minutes == 0 && state.seconds <= state.attack_seconds) {
    state.attack_seconds = state.seconds;
    state.attack_hundredths = state.hundredths;
  }
  if (state.attack_seconds == 0) {
    state.attack_seconds = full_attack_seconds;
    state.attack_hundredths = reset_hundredths;
  }
}

void reset_attack(CountdownState& state) {
  state.attack_seconds =
      state.minutes > 0 || state.seconds >= full_attack_seconds ? full_attack_seconds : state.seconds;
  state.attack_hundredths = state.hundredths;
  if (state.running != 0) state.attack_running = 1;
}

void apply_store_command(CountdownState& state, Command command) {
  switch (command) {
    case Command::SoundHorn: state.end_signal_ticks = signal_length_ticks; return;
    case Command::ResumeAttack: resume_attack(state); return;
    case Command::ResetAttack: reset_attack(state); return;
    case Command::HomePlusOne: state.home_score = add_points(state.home_score, 1, countdown_max_score); return;
    case Command::HomePlusTwo: state.home_score = add_points(state.home_score, 2, countdown_max_score); return;
    case Command::HomeMinusOne: state.home_score = remove_point(state.home_score, countdown_max_score); return;
    case Command::HomeFoul: state.home_fouls = add_foul(state.home_fouls, countdown_max_fouls); return;
    case Command::GuestPlusOne: state.guest_score = add_points(state.guest_score, 1, countdown_max_score); return;
    case Command::GuestPlusTwo: state.guest_score = add_points(state.guest_score, 2, countdown_max_score); return;
    case Command::GuestMinusOne: state.guest_score = remove_point(state.guest_score, countdown_max_score); return;
    case Command::GuestFoul: state.guest_fouls = add_foul(state.guest_fouls, countdown_max_fouls); return;
    default: return;
  }
}

}  // namespace sb
