#include "countup/countup_program.h"

#include "console/console_commands.h"
#include "console/screen_mask.h"
#include "countup/countup_commands.h"
#include "countup/countup_frame.h"
#include "countup/countup_tick.h"

namespace sb {
namespace {

ClockReading clock_reading_of(const void* record) {
  return countup_clock_reading(*static_cast<const CountupState*>(record));
}

}  // namespace

void CountupProgram::bind(const CountupEdition& bound_edition, Platform& bound_platform) {
  edition = &bound_edition;
  platform = &bound_platform;
  bind_board_link(link, bound_platform, bound_edition.lines);
}

void CountupProgram::draw_console() {
  draw_console_mask(*platform, edition->layout);
  write_date_line(*platform);
}

void CountupProgram::reset_lines() { sb::reset_lines(link); }

void CountupProgram::store_start_values() { store_countup_start_values(state, *edition); }

void CountupProgram::tick() { countup_tick(*this); }

void CountupProgram::dispatch_key(uint8_t& last_key) {
  const Command command = read_bound_command(*platform, edition->keys, last_key);
  if (command != Command::none) perform_key_command(command, last_key);
}

void CountupProgram::perform_key_command(Command command, uint8_t& last_key) {
  const ConsoleCommandFields console_fields{state.minutes, state.seconds, nullptr, state.running,
                                            state.clock_mode};
  if (perform_console_command(*platform, command, console_fields, last_key)) return;
  perform(command, CommandContext::key_loop);
}

RecordView CountupProgram::match_record() {
  return {&state, countup_record_fields(*edition), clock_reading_of};
}

void CountupProgram::perform(Command command, CommandContext context) {
  perform_command(
      *platform, context, [&] { return apply_countup_command(state, *edition, command); },
      [&] { change_after_beep(state, command); });
}

}  // namespace sb
