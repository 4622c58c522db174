/*
 * Copies the record into the view the console panel draws, without changing the record. One test
 * of the minutes picks both clock numbers and the colon, so they switch together: 1:00.00 shows 1
 * and 0, and 0:59.99 shows 59 and 99.
 */
#include "countdown/countdown_panel.h"

namespace sb {

PanelView countdown_panel_view(const CountdownState& state) {
  const bool above_last_minute = state.minutes >= 1;
  PanelView view;
  view.clock_left = above_last_minute ? state.minutes : state.seconds;
  view.clock_right = above_last_minute ? state.seconds : state.hundredths;
  view.shows_played_time = true;
  view.played_minutes = state.played_minutes;
  view.played_seconds = state.played_seconds;
  view.played_colon = above_last_minute;
  view.home_score = state.home_score;
  view.guest_score = state.guest_score;
  view.period = state.period;
  view.period_as_letter_h = state.period >= extra_period;
  view.home_fouls = state.home_fouls;
  view.guest_fouls = state.guest_fouls;
  view.box_value = state.attack_seconds;
  view.running = state.running;
  return view;
}

}  // namespace sb
