#include "runtime/program_frame.h"

#include "runtime/beep.h"

namespace sb {
namespace {

void start_up(Platform& platform, const ProgramDefinition& program, MainContextState& main) {
  const FrameProperties& properties = program.properties;
  platform.write_data_port(data_port_start_value);
  if (properties.uses_control_port) platform.write_control_port(control_port_start_value);
  if (properties.has_console) program.draw_console(program.context);
  program.reset_lines(program.context);
  if (properties.has_console) program.store_start_values(program.context);
  if (program.after_start_values != nullptr) program.after_start_values(program.host_context);
  main.saved_tick_handler = platform.read_tick_handler();
  platform.install_tick_handler(TickHandler{program.tick, program.context});
}

void console_key_loop(Platform& platform, const ProgramDefinition& program,
                      MainContextState& main) {
  // The first key is only tested for "x"; every later one goes through the dispatcher, whose
  // last read decides whether the loop ends.
  main.last_key = platform.read_key();
  while (main.last_key != quit_key) program.dispatch_key(program.context, main.last_key);
}

void plain_key_loop(Platform& platform, MainContextState& main) {
  do {
    main.last_key = platform.read_key();
  } while (main.last_key != quit_key);
}

void shut_down(Platform& platform, const ProgramDefinition& program,
               const MainContextState& main) {
  const FrameProperties& properties = program.properties;
  if (properties.uses_control_port) platform.write_control_port(control_port_exit_value);
  platform.install_tick_handler(main.saved_tick_handler);
  if (properties.has_console) beep(platform, short_beep_ms);
  platform.write_data_port(properties.data_exit_value);
  if (properties.has_console) platform.clear_screen();
}

}  // namespace

int run_program(Platform& platform, const ProgramDefinition& program) {
  MainContextState main;
  start_up(platform, program, main);
  if (program.properties.has_console) {
    console_key_loop(platform, program, main);
  } else {
    plain_key_loop(platform, main);
  }
  shut_down(platform, program, main);
  platform.end_program(exit_success);
  return exit_success;
}

}  // namespace sb
