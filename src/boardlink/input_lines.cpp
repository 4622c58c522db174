/*
 * Reads the status port for buttons or a serial keypad scan, and compares successive scans to find
 * key events.
 */
#include "boardlink/input_lines.h"

namespace sb {

uint8_t read_input_lines(BoardLink& link) {
  const uint8_t status = link.platform->read_status_port();
  // 0x7F gives 0 and 0x6F, with bit 4 low, gives 1; bit 7 is not inverted.
  return static_cast<uint8_t>((status ^ 0x7F) >> 4);
}

uint8_t scan_keypad(BoardLink& link) {
  load_high(link);
  load_low(link);
  uint8_t keys = 0;
  for (int bit = 0; bit < 8; ++bit) {
    clock_pulse(link);
    keys = static_cast<uint8_t>(keys * 2 + (read_input_lines(link) & 1));
  }
  return keys;
}

uint8_t keypad_step(BoardLink& link, uint8_t& keypad_prev) {
  const uint8_t scan = scan_keypad(link);
  // With keypad_prev 0xFF, a scan of 0xFE gives event 0x01; repeating that scan gives 0.
  const uint8_t event = static_cast<uint8_t>(~scan & keypad_prev);
  keypad_prev = scan;
  return event;
}

}  // namespace sb
