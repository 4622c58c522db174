/*
 * Runs one tick from a single wall clock reading, so the clock step, the time line and a
 * time-of-day frame cannot disagree. The record then changes in a fixed order, and the panel comes
 * last to show the outcome of the clock step, the keypad and the horn countdown. The tick lock is
 * already held and is not recursive, so no step here may take it.
 */
#include "countup/tick.h"

#include "boardlink/frame.h"
#include "boardlink/input_lines.h"
#include "console/screen_mask.h"
#include "countup/clock.h"
#include "countup/commands.h"
#include "countup/frames.h"

namespace sb {
namespace {

HornNotice horn_notice(const CountupState& state, const CountupEdition& edition) {
  // Must come first: an edition without the flag leaves horn_enabled at 0, which the next test
  // would take for a muted horn.
  if (!edition.has_horn_enabled) return HornNotice::absent;
  return state.horn_enabled == 0 ? HornNotice::shown : HornNotice::hidden;
}

// The keypad scan, its event byte and the action, inside the tick.
void countup_keypad_step(Countup& countup) {
  apply_keypad_event(countup, keypad_step(countup.link, countup.state.keypad_prev));
}

}  // namespace

PanelView countup_panel_view(const CountupState& state, const CountupEdition& edition) {
  PanelView view;
  view.notice = horn_notice(state, edition);
  view.clock_left = state.minutes;
  view.clock_right = state.seconds;
  view.home_score = state.home_score;
  view.guest_score = state.guest_score;
  view.period = state.period;
  view.home_fouls = state.home_fouls;
  view.guest_fouls = state.guest_fouls;
  view.box_value = state.limit_minutes;
  view.running = state.running;
  return view;
}

void countup_tick(Countup& countup) {
  const CountupEdition& edition = *countup.edition;
  CountupState& state = countup.state;
  Platform& platform = *countup.platform;
  state.wall_time = platform.read_wall_clock();
  // Runs whichever frame follows, so the match clock is also stepped while the board shows the
  // time of day.
  const bool blink = advance_clock(state, edition, state.wall_time.hundredths);
  write_time_line(platform, state.wall_time);
  begin_frame(countup.link);
  // Stands before the clock_mode test, so a key's change can still decide which frame this tick
  // sends.
  if (edition.keypad == KeypadPlacement::before_frame) countup_keypad_step(countup);
  if (state.clock_mode != 0) {
    compose_time_of_day_frame(countup.link, state.wall_time);
  } else {
    compose_match_frame(countup.link, state, edition, blink);
  }
  end_frame(countup.link);
  // The frame is already out, so a key acts on the board at the next tick, about 55 ms later, but
  // on the panel at once.
  if (edition.keypad == KeypadPlacement::after_frame) countup_keypad_step(countup);
  refresh_panel(platform, countup_panel_view(state, edition));
}

}  // namespace sb
