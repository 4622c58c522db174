#pragma once
// Reads the data-port bytes of one tick back into the protocol's pieces and says what is wrong
// with them: the latch step that opens the frame, the keypad scan where the program has one, the
// slots (eight clock pulses each, the data bit held across each pulse), the latch step that shows
// the frame, and the second latch step of a board that wants its latch low between frames.
// Every single byte is checked as well: bits 5 to 7 clear, shift clock and load line never high
// together.

#include <cstdint>
#include <string>
#include <vector>

namespace sb::fuzz {

// The shape one tick's writes must have.
struct TickShape {
  uint8_t slots = 12;
  bool scan_before_slots = false;  // keypad scan right after the latch goes low
  bool scan_after_frame = false;   // keypad scan after the latch has gone high
  bool relatch_low = false;        // the latch goes low again after the frame
  bool aux_always_high = false;    // bit 3 set in every byte of the tick
};

// What is wrong with one byte on its own, or an empty string.
std::string check_port_byte(uint8_t byte);

// What is wrong with the writes of one tick, or an empty string.
std::string check_tick_writes(const std::vector<uint8_t>& writes, const TickShape& shape);

}  // namespace sb::fuzz
