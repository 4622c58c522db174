#include "countup/countup_tick.h"

#include "boardlink/frame.h"
#include "console/panel.h"
#include "console/screen_mask.h"
#include "countup/countup_clock.h"
#include "countup/countup_frame.h"
#include "countup/countup_inputs.h"
#include "countup/countup_panel.h"

namespace sb {

void countup_tick(CountupProgram& program) {
  const CountupEdition& edition = *program.edition;
  CountupState& state = program.state;
  BoardLink& link = program.link;
  Platform& platform = *program.platform;
  const bool blink = advance_countup_clock(state, edition, platform.read_wall_clock());
  write_time_line(platform, state.wall_time);
  // The horn line is the record's: a resumed match may have put it back since the last tick.
  if (edition.lines.aux_line == AuxLineSource::horn_line) link.aux_line = state.horn_line;
  begin_frame(link);
  if (edition.keypad == KeypadPlacement::before_frame) board_input_step(program);
  const Frame frame = compose_countup_frame(state, edition, blink);
  if (state.clock_mode == 0) count_horn_slot(state, edition);
  send_frame_slots(link, frame);
  end_frame(link);
  if (edition.keypad == KeypadPlacement::after_frame) board_input_step(program);
  refresh_panel(platform, countup_panel_view(state, edition));
}

}  // namespace sb
