/*
 * Runs one tick from the clock to the board and panel. The clock step comes first because the time
 * line, frame and panel all read what it stores. The buttons come last, so a record change they
 * make reaches the board with the next tick's frame.
 */
#include "countdown/countdown_tick.h"

#include "boardlink/frame.h"
#include "console/panel.h"
#include "console/screen_mask.h"
#include "countdown/countdown_clock.h"
#include "countdown/countdown_frame.h"
#include "countdown/countdown_inputs.h"
#include "countdown/countdown_panel.h"

namespace sb {

void countdown_tick(CountdownProgram& program) {
  Platform& platform = *program.platform;
  CountdownState& state = program.state;
  const bool blink_phase = advance_countdown_clock(state, platform.read_wall_clock());
  write_time_line(platform, state.wall_time);
  begin_frame(program.link);
  send_frame_slots(program.link, compose_countdown_frame(state, blink_phase));
  end_frame(program.link);
  refresh_panel(platform, countdown_panel_view(state));
  board_input_step(program);
}

}  // namespace sb
