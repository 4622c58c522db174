/*
 * Changes the match record for the clock, period and attack commands. apply_store_command covers
 * those that need no answer and passes the rest to the shared score rules; start_stop and
 * next_period are not reached through it and have to be called directly.
 */
#include "countdown/match_commands.h"

#include "console/score_commands.h"

namespace sb {

bool start_stop(CountdownState& state) {
  // The hundredths count too: at 0:00.30 a start is still taken.
  const bool refused = state.minutes == 0 && state.seconds == 0 && state.hundredths == 0;
  if (!refused) state.running = state.running != 0 ? 0 : 1;
  if (state.running == 0) state.attack_running = 0;
  if (state.running != 0 && state.seconds == state.attack_seconds &&
      state.hundredths == state.attack_hundredths) {
    state.attack_running = 1;
  }
  // True means nothing was toggled, so a caller must not read it as success.
  return refused;
}

void next_period(CountdownState& state) {
  state.period = state.period == extra_period ? int16_t{1} : static_cast<int16_t>(state.period + 1);
  state.seconds = 0;
  state.hundredths = reset_hundredths;
  // Tests the new period: going from 3 to 1 gives 20 minutes and clears the fouls, while going
  // from 2 to 3 gives 5 minutes and keeps them. The points stay in both cases.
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
  const bool more_than_an_attack_left = state.minutes > 0 || state.seconds >= full_attack_seconds;
  state.attack_seconds = more_than_an_attack_left ? full_attack_seconds : state.seconds;
  // Takes the hundredths in both cases: 5:17.40 gives 30.40, and 0:12.40 gives 12.40, exactly the
  // time left.
  state.attack_hundredths = state.hundredths;
  if (state.running != 0) state.attack_running = 1;
}

void apply_store_command(CountdownState& state, Command command) {
  switch (command) {
    case Command::SoundHorn: state.end_signal_ticks = signal_length_ticks; return;
    case Command::ResumeAttack: resume_attack(state); return;
    case Command::ResetAttack: reset_attack(state); return;
    default:
      apply_score_command(command,
                          ScoreFields{state.home_score, state.guest_score, state.home_fouls,
                                      state.guest_fouls},
                          ScoreLimits{countdown_max_score, countdown_max_fouls});
      return;
  }
}

}  // namespace sb
