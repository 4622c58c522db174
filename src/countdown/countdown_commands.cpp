/*
 * Changes the countdown match record for each command and tells the caller which answer to sound.
 * apply_countdown_command does the work for keys and push buttons alike and hands the points and
 * fouls to the shared score rules. NextPeriod alone is split in two: the first call leaves the
 * record untouched, and change_after_beep moves the period on once the beep is over.
 */
#include "countdown/countdown_commands.h"

#include "console/score_commands.h"

namespace sb {
namespace {

// The points and fouls, for the points and foul commands.
ScoreFields score_fields(CountdownState& state) {
  return {state.home_score, state.guest_score, state.home_fouls, state.guest_fouls};
}

}  // namespace

bool start_stop(CountdownState& state) {
  const bool refused = state.minutes == 0 && state.seconds == 0 && state.hundredths == 0;
  if (!refused) state.running = state.running != 0 ? 0 : 1;
  if (state.running == 0) state.attack_running = 0;
  // Tested after the toggle, so a stop can't restart the attack clock. The readings are equal
  // after reset_attack near the end: at 0:12.40 both show 12.40, and a stop followed by a start
  // runs both again.
  if (state.running != 0 && state.seconds == state.attack_seconds &&
      state.hundredths == state.attack_hundredths) {
    state.attack_running = 1;
  }
  return !refused;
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
  // Caps the attack clock at the time left: with 0:12.40 to play, 20 attack seconds become 12.40.
  // Equal seconds also take the game clock's hundredths.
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
  state.attack_hundredths = state.hundredths;
  if (state.running != 0) state.attack_running = 1;
}

CommandAnswer apply_countdown_command(CountdownState& state, Command command) {
  switch (command) {
    case Command::StartStop: return start_stop_answer(start_stop(state));
    case Command::NextPeriod: return CommandAnswer::beep_before_change;
    case Command::SoundHorn: state.end_signal_ticks = signal_length_ticks; break;
    case Command::ResumeAttack: resume_attack(state); break;
    case Command::ResetAttack: reset_attack(state); break;
    default: apply_score_command(command, score_fields(state), countdown_score_limits); break;
  }
  return CommandAnswer::silent;
}

void change_after_beep(CountdownState& state, Command command) {
  if (command == Command::NextPeriod) next_period(state);
}

}  // namespace sb
