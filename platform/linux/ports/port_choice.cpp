#include "ports/port_choice.h"

#include <charconv>

namespace sb {
namespace {

constexpr std::string_view ppdev_prefix = "ppdev:";
constexpr std::string_view io_prefix = "io:";
constexpr unsigned lowest_io_base = 0x100;
constexpr unsigned highest_io_base = 0xFFFC;

// Built by appending: GCC 12 warns falsely on a literal joined to a temporary string.
Outcome<PortChoice> refuse(std::string_view lead, std::string_view text, std::string_view advice) {
  std::string failure(lead);
  failure.append("\"").append(text).append("\": ").append(advice);
  return Outcome<PortChoice>::failed(failure);
}

}  // namespace

Outcome<PortChoice> parse_port_choice(std::string_view text) {
  PortChoice choice;
  choice.text = std::string(text);
  if (text == "virtual") return choice;
  if (text.starts_with(ppdev_prefix)) {
    const std::string_view path = text.substr(ppdev_prefix.size());
    if (!path.starts_with('/')) {
      return refuse("", text, "name the port's device by its full path, as ppdev:/dev/parport0.");
    }
    choice.kind = PortChoice::Kind::ppdev;
    choice.device = std::string(path);
    return choice;
  }
  if (text.starts_with(io_prefix)) {
    std::string_view digits = text.substr(io_prefix.size());
    int radix = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
      digits.remove_prefix(2);
      radix = 16;
    }
    unsigned value = 0;
    const char* const end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value, radix);
    if (digits.empty() || error == std::errc::invalid_argument || stop != end) {
      return refuse("", text,
                    "the port base must be a number, hex as io:0x378 or decimal as "
                    "io:888.");
    }
    if (error == std::errc::result_out_of_range || value < lowest_io_base ||
        value > highest_io_base || value % 4 != 0) {
      return refuse("", text,
                    "not a plausible parallel port base. Give the port's base address, a "
                    "multiple of 4 from 0x100 to 0xFFFC, such as io:0x378 (see "
                    "/proc/ioports).");
    }
    choice.kind = PortChoice::Kind::io;
    choice.io_base = static_cast<uint16_t>(value);
    return choice;
  }
  return refuse("unknown port ", text,
                "use virtual (the board drawn in the terminal), ppdev:/dev/parportN (the kernel's "
                "parallel port driver) or io:0x378 (direct port I/O, as root).");
}

}  // namespace sb
