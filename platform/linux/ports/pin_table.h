#pragma once
// The board's wiring, in one place: each line of the board's 25-pin cable with its connector
// pin, the PC register and bit that carry it, whether the PC's port hardware inverts it, and the
// pin that each adapter back end drives or reads for it. The back ends that are no PC port (FTDI,
// GPIO) turn the PC's register bytes into their own pins through this table, so that the board
// receives the same lines whatever carries them; docs/wiring.md and --help are checked against it.

#include <array>
#include <cstdint>
#include <string_view>

namespace sb {

enum class PortRegister : uint8_t { data, status, control };

enum class PortLine : uint8_t {
  data,
  latch,
  clock,
  aux,
  load,
  select,       // button 1, the keypad's serial input
  paper_end,    // button 2
  acknowledge,  // button 4
  busy,         // button 8
  strobe,
  auto_feed,
  initialise,
  select_in,
};

// No pin on that adapter.
inline constexpr uint8_t no_pin = 0xFF;

struct PinRow {
  PortLine line;
  std::string_view name;  // as docs/wiring.md names the line
  uint8_t connector_pin;  // of the DB-25
  PortRegister port_register;
  uint8_t bit;            // in that register
  bool inverted;          // the PC's port inverts the pin's level into or out of the register
  uint8_t ftdi_bit;       // D0..D7 of an FTDI chip's bit-bang port (ADBUS0..7 on the H chips)
  uint8_t gpio_line;      // the default line offset: a Raspberry Pi's BCM GPIO number
  uint8_t pi_header_pin;  // where that GPIO is on the Pi's 40-pin header
};

// The board's lines and the PC's control lines. FTDI bit D4 carries the keypad load line on a
// keypad board and button 8 (busy) on a push-button board: a chip's bit-bang port has eight pins,
// and no program uses both lines. The control lines reach no adapter: only countup-horn-console
// writes them, at start and exit, and the board reads none.
inline constexpr std::array<PinRow, 13> pin_table{{
    {PortLine::data, "serial data", 2, PortRegister::data, 0, false, 0, 17, 11},
    {PortLine::latch, "latch", 3, PortRegister::data, 1, false, 1, 27, 13},
    {PortLine::clock, "shift clock", 4, PortRegister::data, 2, false, 2, 22, 15},
    {PortLine::aux, "aux", 5, PortRegister::data, 3, false, 3, 23, 16},
    {PortLine::load, "keypad load", 6, PortRegister::data, 4, false, 4, 24, 18},
    {PortLine::select, "select", 13, PortRegister::status, 4, false, 5, 5, 29},
    {PortLine::paper_end, "paper end", 12, PortRegister::status, 5, false, 6, 6, 31},
    {PortLine::acknowledge, "acknowledge", 10, PortRegister::status, 6, false, 7, 13, 33},
    {PortLine::busy, "busy", 11, PortRegister::status, 7, true, 4, 19, 35},
    {PortLine::strobe, "strobe", 1, PortRegister::control, 0, true, no_pin, no_pin, no_pin},
    {PortLine::auto_feed, "auto-feed", 14, PortRegister::control, 1, true, no_pin, no_pin, no_pin},
    {PortLine::initialise, "initialise", 16, PortRegister::control, 2, false, no_pin, no_pin,
     no_pin},
    {PortLine::select_in, "select-in", 17, PortRegister::control, 3, true, no_pin, no_pin, no_pin},
}};

// The rows of the board's lines, the ones an adapter carries: the outputs, then the inputs.
inline constexpr std::size_t board_line_count = 9;

constexpr const PinRow& pin_row(PortLine line) { return pin_table[static_cast<std::size_t>(line)]; }

constexpr bool is_output(const PinRow& row) { return row.port_register == PortRegister::data; }

// A set of lines, one bit per PortLine.
using LineSet = uint16_t;
constexpr LineSet line_bit(PortLine line) {
  return static_cast<LineSet>(1u << static_cast<unsigned>(line));
}

// The board's lines a program uses on an adapter, by the board's inputs: a keypad board has the
// load line and reads select; a push-button board reads the four buttons and has no load line; a
// board without inputs has the outputs only. Every program drives data, latch, clock and aux.
enum class BoardWiring : uint8_t { outputs_only, push_buttons, keypad };
LineSet lines_in_use(BoardWiring wiring);

// The FTDI bit-bang byte for a data-register byte: each output line in use on its pin.
uint8_t ftdi_outputs(uint8_t data_register, LineSet lines);
// The FTDI pins driven as outputs for these lines.
uint8_t ftdi_direction(LineSet lines);
// The status register a PC's port would read with the adapter's pins at these levels (bit n:
// the level of pin n of that adapter's numbering). Inputs that the adapter does not carry, or
// that are not in use, read as an open input on a PC's port (pulled up).
uint8_t status_from_ftdi(uint8_t pin_levels, LineSet lines);

// The same for GPIO, whose lines are numbered by their row in the pin table (request order):
// bit n of the levels is board line n.
uint16_t gpio_outputs(uint8_t data_register);
uint8_t status_from_gpio(uint16_t line_levels);

// What a PC's status register reads with nothing connected: every input pulled high, busy read
// inverted as 0.
inline constexpr uint8_t open_status = 0x7F;

}  // namespace sb
