#pragma once
// The board's inputs on the status port: four push buttons, or a keypad shift register read one
// bit at a time on status bit 4.

#include <cstdint>

#include "boardlink/port_lines.h"

namespace sb {

// (status XOR 0x7F) >> 4: bit 0 select, 1 paper end, 2 acknowledge, 3 busy; 1 while the pin is
// held low.
uint8_t read_input_lines(BoardLink& link);

// A load pulse, then eight clock pulses, each followed by one read; the first bit read ends in
// bit 7.
uint8_t scan_keypad(BoardLink& link);

// Scans the keypad and returns the event byte (NOT scan) AND keypad_prev: the keys whose bit went
// from 1 to 0 since the previous scan. keypad_prev takes the scan.
uint8_t keypad_step(BoardLink& link, uint8_t& keypad_prev);

}  // namespace sb
