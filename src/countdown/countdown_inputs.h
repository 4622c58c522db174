#pragma once
// The board's inputs of countdown-console: four push buttons, read once at the end of every tick.
// The value acts as a level: a button held down performs its command on every tick.

#include <cstdint>

#include "console/key_dispatch.h"
#include "countdown/countdown_program.h"

namespace sb {

// 1 ResetAttack, 2 StartStop, 4 SoundHorn, 8 ResumeAttack; any other value (none, or several
// buttons at once) nothing.
Command button_command(uint8_t input_value);

// Reads the input lines once and performs the bound command inside the tick.
void board_input_step(CountdownProgram& program);

}  // namespace sb
