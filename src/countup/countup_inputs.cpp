#include "countup/countup_inputs.h"

#include "boardlink/input_lines.h"

namespace sb {
namespace {

struct KeypadBinding {
  uint8_t event;
  Command command;
};

constexpr KeypadBinding keypad_bindings[] = {
    {2, Command::StartStop},     {128, Command::HomePlusOne}, {64, Command::HomeFoul},
    {32, Command::GuestPlusOne}, {16, Command::GuestFoul},
};

}  // namespace

Command keypad_command(uint8_t event) {
  for (const KeypadBinding& binding : keypad_bindings) {
    if (binding.event == event) return binding.command;
  }
  return Command::none;
}

void board_input_step(CountupProgram& program) {
  const Command command = keypad_command(keypad_step(program.link, program.state.keypad_prev));
  if (command != Command::none) program.perform(command, CommandContext::inside_tick);
}

}  // namespace sb
