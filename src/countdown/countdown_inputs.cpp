/*
 * Looks up the value of the input lines in a small table and performs the command found. The match
 * is exact, so 3, buttons 1 and 2 together, finds no entry and gives none.
 */
#include "countdown/countdown_inputs.h"

#include "boardlink/input_lines.h"

namespace sb {
namespace {

struct ButtonBinding {
  uint8_t value;
  Command command;
};

constexpr ButtonBinding button_bindings[] = {
    {1, Command::ResetAttack},
    {2, Command::StartStop},
    {4, Command::SoundHorn},
    {8, Command::ResumeAttack},
};

}  // namespace

Command button_command(uint8_t input_value) {
  for (const ButtonBinding& binding : button_bindings) {
    if (binding.value == input_value) return binding.command;
  }
  return Command::none;
}

void board_input_step(CountdownProgram& program) {
  const Command command = button_command(read_input_lines(program.link));
  if (command != Command::none) program.perform(command, CommandContext::inside_tick);
}

}  // namespace sb
