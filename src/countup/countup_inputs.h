#pragma once
// The board's inputs of the keypad editions: the keypad, scanned once in every tick, before or
// after the frame as the edition places it. A key acts once, when it is pressed.

#include <cstdint>

#include "console/key_dispatch.h"
#include "countup/countup_program.h"

namespace sb {

// The single-bit event values 2 StartStop, 128 HomePlusOne, 64 HomeFoul, 32 GuestPlusOne, 16
// GuestFoul; any other value nothing.
Command keypad_command(uint8_t event);

// Scans the keypad, takes its event byte and performs the bound command inside the tick.
void board_input_step(CountupProgram& program);

}  // namespace sb
