#include "countdown/countdown_program.h"

#include "console/panel.h"
#include "console/screen_mask.h"
#include "countdown/countdown_clock.h"
#include "countdown/countdown_commands.h"
#include "countdown/countdown_edition.h"
#include "countdown/countdown_frame.h"
#include "countdown/countdown_panel.h"
#include "countdown/push_buttons.h"

namespace sb {
namespace {

CountdownProgram& self(void* context) { return *static_cast<CountdownProgram*>(context); }

}  // namespace

void countdown_tick(CountdownProgram& program) {
  Platform& platform = *program.platform;
  CountdownState& state = program.state;
  const bool blink_phase = advance_countdown_clock(state, platform.read_wall_clock());
  write_time_line(platform, state.wall_time);
  send_countdown_frame(program.link, compose_countdown_frame(state, blink_phase));
  refresh_panel(platform, countdown_panel_view(state));
  button_step(program);
}

ProgramDefinition countdown_program(CountdownProgram& program, Platform& platform) {
  program.platform = &platform;
  program.link =
      BoardLink{&platform, &countdown_console.lines, &countdown_console.aux_line, LineState{}};
  ProgramDefinition definition;
  definition.properties =
      FrameProperties{.has_console = true, .uses_control_port = false, .data_exit_value = 0};
  definition.context = &program;
  definition.draw_console = [](void* context) {
    Platform& screen = *self(context).platform;
    draw_console_mask(screen, countdown_console.layout);
    write_date_line(screen);
  };
  definition.reset_lines = [](void* context) { reset_lines(self(context).link); };
  definition.store_start_values = [](void* context) {
    store_countdown_start_values(self(context).state);
  };
  definition.tick = [](void* context) { countdown_tick(self(context)); };
  definition.dispatch_key = [](void* context, uint8_t& last_key) {
    CountdownProgram& records = self(context);
    CountdownKeyCommands commands(records, last_key);
    dispatch_key(*records.platform, countdown_console.keys, commands, last_key);
  };
  return definition;
}

}  // namespace sb
