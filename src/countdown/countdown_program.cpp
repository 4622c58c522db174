#include "countdown/countdown_program.h"

#include "console/console_commands.h"
#include "console/screen_mask.h"
#include "countdown/countdown_commands.h"
#include "countdown/countdown_frame.h"
#include "countdown/countdown_tick.h"

namespace sb {
namespace {

ClockReading clock_reading_of(const void* record) {
  return countdown_clock_reading(*static_cast<const CountdownState*>(record));
}

}  // namespace

// Must run before the other steps that use platform or link, since platform is null until then.
void CountdownProgram::bind(Platform& bound_platform) {
  platform = &bound_platform;
  bind_board_link(link, bound_platform, edition->lines);
}

void CountdownProgram::draw_console() {
  draw_console_mask(*platform, edition->layout);
  write_date_line(*platform);
}

// The sb:: prefix reaches the free function; without it the name would find this member, which
// takes no argument.
void CountdownProgram::reset_lines() { sb::reset_lines(link); }

void CountdownProgram::store_start_values() { store_countdown_start_values(state); }

void CountdownProgram::tick() { countdown_tick(*this); }

void CountdownProgram::dispatch_key(uint8_t& last_key) {
  const Command command = read_bound_command(*platform, edition->keys, last_key);
  if (command != Command::none) perform_key_command(command, last_key);
}

void CountdownProgram::perform_key_command(Command command, uint8_t& last_key) {
  const ConsoleCommandFields console_fields{state.minutes, state.seconds, &state.attack_seconds,
                                            state.running, state.clock_mode};
  if (perform_console_command(*platform, command, console_fields, last_key)) return;
  perform(command, CommandContext::key_loop);
}

RecordView CountdownProgram::match_record() {
  return {&state, countdown_record_fields(), clock_reading_of};
}

void CountdownProgram::perform(Command command, CommandContext context) {
  perform_command(
      *platform, context, [&] { return apply_countdown_command(state, command); },
      [&] { change_after_beep(state, command); });
}

}  // namespace sb
