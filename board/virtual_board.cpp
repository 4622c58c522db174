#include "board/virtual_board.h"

namespace sb {
namespace {

// The board's input lines on the data port.
constexpr uint8_t serial_data_pin = 0x01;
constexpr uint8_t latch_pin = 0x02;
constexpr uint8_t shift_clock_pin = 0x04;
constexpr uint8_t keypad_load_pin = 0x10;

// The status register with every input pin idle: select, paper end and acknowledge high, busy
// high (which the register shows as bit 7 clear), the unused low bits high.
constexpr uint8_t idle_status = 0x7F;
constexpr uint8_t keypad_status_bit = 0x10;

bool rises(uint8_t before, uint8_t after, uint8_t pin) {
  return (before & pin) == 0 && (after & pin) != 0;
}

}  // namespace

VirtualBoard::VirtualBoard(VirtualBoardConfig config)
    : positions_(config.positions < max_board_positions ? config.positions : max_board_positions),
      has_keypad_(config.has_keypad) {}

void VirtualBoard::write_data_port(uint8_t value) {
  const uint8_t before = lines_;
  lines_ = value;
  // When the latch and the shift clock rise in the same write, the display takes the chain as it
  // was before the shift, as registers clocked by one edge do.
  if (rises(before, value, latch_pin)) latch();
  if (rises(before, value, shift_clock_pin)) {
    shift_in((value & serial_data_pin) != 0);
    if (has_keypad_) {
      // The keypad's output stage takes the register's top bit; the register moves up, filling
      // with released keys.
      keypad_output_ = (keypad_register_ & 0x80) != 0;
      keypad_register_ = static_cast<uint8_t>((keypad_register_ << 1) | 1);
    }
  }
  if (has_keypad_ && rises(before, value, keypad_load_pin)) keypad_register_ = keys_;
}

uint8_t VirtualBoard::read_status_port() const {
  if (raw_status_set_) return raw_status_;
  // A pressed button pulls its pin low; the busy pin reads inverted in the register.
  uint8_t status = static_cast<uint8_t>((buttons_ << 4) ^ idle_status);
  if (has_keypad_) {
    // The keypad line is the select pin: low (bit 4 clear) while the presented bit is 1.
    status = static_cast<uint8_t>(status & ~keypad_status_bit);
    if (!keypad_output_) status = static_cast<uint8_t>(status | keypad_status_bit);
  }
  return status;
}

void VirtualBoard::set_buttons(uint8_t value) {
  buttons_ = static_cast<uint8_t>(value & 0x0F);
  raw_status_set_ = false;
}

void VirtualBoard::set_status(uint8_t raw) {
  raw_status_ = raw;
  raw_status_set_ = true;
}

void VirtualBoard::set_keypad(uint8_t keys) {
  keys_ = keys;
  raw_status_set_ = false;
}

uint8_t VirtualBoard::displayed(int position) const {
  if (position < 1 || position > positions_) return 0;
  return displayed_[static_cast<size_t>(position - 1)];
}

void VirtualBoard::shift_in(bool data) {
  // Every stage takes its neighbour's bit: the farthest one falls off, stage 0 takes the data.
  head_ = (head_ == 0 ? stages() : head_) - 1;
  chain_[head_] = data ? 1 : 0;
}

void VirtualBoard::latch() {
  // Position p holds the eight stages 8 (N - p) .. 8 (N - p) + 7, its bit 7 the farthest.
  for (size_t position = 0; position < positions_; ++position) {
    const size_t base = (positions_ - 1 - position) * 8;
    uint8_t segments = 0;
    for (size_t bit = 0; bit < 8; ++bit) {
      segments = static_cast<uint8_t>(segments | (stage(base + bit) << bit));
    }
    displayed_[position] = segments;
  }
  ++latched_frames_;
}

}  // namespace sb
