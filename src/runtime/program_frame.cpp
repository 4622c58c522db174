#include "runtime/program_frame.h"

#include "runtime/beep.h"
#include "runtime/keys.h"

namespace sb {
namespace {

// The TickHandler of every program: its context is the Program it runs.
void run_tick(void* program) { static_cast<Program*>(program)->tick(); }

TickHandler start_up(Platform& platform, Program& program, StartHook* hook) {
  ConsoleProgram* const console = program.console();
  platform.write_data_port(data_port_start_value);
  if (program.properties().uses_control_port) platform.write_control_port(control_port_start_value);
  if (console != nullptr) console->draw_console();
  program.reset_lines();
  if (console != nullptr) console->store_start_values();
  if (hook != nullptr) hook->after_start_values();
  const TickHandler saved_tick_handler = platform.read_tick_handler();
  platform.install_tick_handler(TickHandler{&run_tick, &program});
  return saved_tick_handler;
}

// True when the loop ended on "x"; false when the keys ended.
bool key_loop(Platform& platform, Program& program) {
  uint8_t last_key = 0;
  ConsoleProgram* const console = program.console();
  // The first key is only tested for "x"; every later one goes through the dispatcher, whose
  // last read decides whether the loop ends. Without a console, keys are read until "x".
  if (!read_next_key(platform, last_key)) return false;
  while (last_key != quit_key) {
    if (console != nullptr) {
      console->dispatch_key(last_key);
      if (platform.keys_ended()) return false;
    } else if (!read_next_key(platform, last_key)) {
      return false;
    }
  }
  return true;
}

void shut_down(Platform& platform, Program& program, TickHandler saved_tick_handler) {
  const FrameProperties properties = program.properties();
  const bool has_console = program.console() != nullptr;
  if (properties.uses_control_port) platform.write_control_port(control_port_exit_value);
  platform.install_tick_handler(saved_tick_handler);
  if (has_console) beep(platform, short_beep_ms);
  platform.write_data_port(properties.data_exit_value);
  if (has_console) platform.clear_screen();
}

}  // namespace

int run_program(Platform& platform, Program& program, StartHook* hook) {
  const TickHandler saved_tick_handler = start_up(platform, program, hook);
  if (!key_loop(platform, program)) return exit_keys_ended;
  shut_down(platform, program, saved_tick_handler);
  platform.end_program(exit_success);
  return exit_success;
}

}  // namespace sb
