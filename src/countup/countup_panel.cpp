#include "countup/countup_panel.h"

namespace sb {
namespace {

HornNotice horn_notice(const CountupState& state, const CountupEdition& edition) {
  if (!edition.has_horn_enabled) return HornNotice::absent;
  return state.horn_enabled == 0 ? HornNotice::shown : HornNotice::hidden;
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

}  // namespace sb
