#include "ports/pin_table.h"

namespace sb {
namespace {

constexpr bool register_bit(uint8_t value, const PinRow& row) {
  return ((value >> row.bit) & 1) != 0;
}

// The level at the adapter's pin for an output row's register bit, and the register bit for an
// input row's level: the PC's port inverts some pins, and the board expects what a PC gives.
constexpr bool through_port(bool value, const PinRow& row) { return value != row.inverted; }

constexpr bool in(LineSet lines, PortLine line) { return (lines & line_bit(line)) != 0; }

template <typename Levels, typename PinOf>
uint8_t status_from(Levels levels, LineSet lines, PinOf pin_of) {
  uint8_t status = open_status;
  for (std::size_t index = 0; index < board_line_count; ++index) {
    const PinRow& row = pin_table[index];
    if (is_output(row) || !in(lines, row.line) || pin_of(index) == no_pin) continue;
    const bool level = ((levels >> pin_of(index)) & 1) != 0;
    const auto mask = static_cast<uint8_t>(1u << row.bit);
    status = through_port(level, row) ? static_cast<uint8_t>(status | mask)
                                      : static_cast<uint8_t>(status & ~mask);
  }
  return status;
}

constexpr LineSet outputs_without_load = line_bit(PortLine::data) | line_bit(PortLine::latch) |
                                         line_bit(PortLine::clock) | line_bit(PortLine::aux);
constexpr LineSet all_board_lines = (1u << board_line_count) - 1;

}  // namespace

LineSet lines_in_use(BoardWiring wiring) {
  switch (wiring) {
    case BoardWiring::keypad:
      return outputs_without_load | line_bit(PortLine::load) | line_bit(PortLine::select);
    case BoardWiring::push_buttons:
      return outputs_without_load | line_bit(PortLine::select) | line_bit(PortLine::paper_end) |
             line_bit(PortLine::acknowledge) | line_bit(PortLine::busy);
    case BoardWiring::outputs_only: break;
  }
  return outputs_without_load;
}

uint8_t ftdi_outputs(uint8_t data_register, LineSet lines) {
  uint8_t pins = 0;
  for (std::size_t index = 0; index < board_line_count; ++index) {
    const PinRow& row = pin_table[index];
    if (!is_output(row) || !in(lines, row.line)) continue;
    if (through_port(register_bit(data_register, row), row)) {
      pins = static_cast<uint8_t>(pins | (1u << row.ftdi_bit));
    }
  }
  return pins;
}

uint8_t ftdi_direction(LineSet lines) {
  uint8_t pins = 0;
  for (std::size_t index = 0; index < board_line_count; ++index) {
    const PinRow& row = pin_table[index];
    if (is_output(row) && in(lines, row.line))
      pins = static_cast<uint8_t>(pins | (1u << row.ftdi_bit));
  }
  return pins;
}

uint8_t status_from_ftdi(uint8_t pin_levels, LineSet lines) {
  return status_from(pin_levels, lines,
                     [](std::size_t index) { return pin_table[index].ftdi_bit; });
}

uint16_t gpio_outputs(uint8_t data_register) {
  uint16_t levels = 0;
  for (std::size_t index = 0; index < board_line_count; ++index) {
    const PinRow& row = pin_table[index];
    if (is_output(row) && through_port(register_bit(data_register, row), row)) {
      levels = static_cast<uint16_t>(levels | (1u << index));
    }
  }
  return levels;
}

uint8_t status_from_gpio(uint16_t line_levels) {
  return status_from(line_levels, all_board_lines,
                     [](std::size_t index) { return static_cast<uint8_t>(index); });
}

}  // namespace sb
