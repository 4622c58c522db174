#pragma once
// Which port a program drives, as --port names it: parsed once, with the one set of rules and
// messages, into the choice the host opens.

#include <cstdint>
#include <string>
#include <string_view>

#include "support/outcome.h"

namespace sb {

struct PortChoice {
  enum class Kind : uint8_t { virtual_board, ppdev, io };
  Kind kind = Kind::virtual_board;
  std::string device;            // ppdev: the device's full path
  uint16_t io_base = 0;          // io: the base of the port's registers
  std::string text = "virtual";  // as the option gave it
};

// "virtual"; "ppdev:" and the device's full path; "io:" and the base, hex as 0x378 or decimal as
// 888, a multiple of 4 from 0x100 to 0xFFFC (which keeps the system board's own registers below
// 0x100 out of reach).
Outcome<PortChoice> parse_port_choice(std::string_view text);

}  // namespace sb
