#pragma once
// Which port a program drives, as --port names it: parsed once, with the one set of rules and
// messages, into the choice the host opens.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/outcome.h"

namespace sb {

// An FTDI adapter: by its serial number, or by its USB ids and its place among the adapters with
// those ids (0 the first); with no ids, the first adapter of FTDI's own ids. The channel of a
// chip with several (FT2232H, FT4232H): 0 for A, 1 for B, ...
struct FtdiAddress {
  std::string serial;   // empty: any
  uint16_t vendor = 0;  // 0: FTDI's own ids
  uint16_t product = 0;
  unsigned index = 0;
  uint8_t channel = 0;
};

// The board's lines on a GPIO chip: the chip's device, and the line offset of each board line in
// the pin table's order (data, latch, clock, aux, load, select, paper end, acknowledge, busy).
inline constexpr std::size_t gpio_board_lines = 9;
struct GpioAddress {
  std::string chip;  // a full device path, /dev/gpiochipN
  std::array<uint32_t, gpio_board_lines> lines{};
};

struct PortChoice {
  enum class Kind : uint8_t { virtual_board, ppdev, io, ftdi, gpio };
  Kind kind = Kind::virtual_board;
  std::string device;            // ppdev: the device's full path
  uint16_t io_base = 0;          // io: the base of the port's registers
  FtdiAddress ftdi;              // ftdi: which adapter
  GpioAddress gpio;              // gpio: which chip and lines
  uint32_t hold_ns = 1000;       // ftdi: the least time each state of the lines is held
  std::string text = "virtual";  // as the option gave it
};

// "virtual"; "ppdev:" and the device's full path; "io:" and the base, hex as 0x378 or decimal as
// 888, a multiple of 4 from 0x100 to 0xFFFC (which keeps the system board's own registers below
// 0x100 out of reach); "ftdi:[SERIAL|VID:PID[:INDEX]][/CHANNEL]", the ids in hex and the channel
// a letter A to D; "gpio:CHIP[:LINES]", the chip as gpiochip0, 0 or /dev/gpiochip0 and the nine
// line offsets separated by commas (the pin table's Raspberry Pi lines where they are left out).
Outcome<PortChoice> parse_port_choice(std::string_view text);

// --port-hold MICROSECONDS: how long an FTDI adapter holds each state at least, from the least
// (the PC port's figure) up to 1000.
Outcome<uint32_t> parse_port_hold(std::string_view text);

// The --port and --port-hold lines of --help, made from the forms above and the pin table.
std::string port_usage();

}  // namespace sb
