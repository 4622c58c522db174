#include "ports/port_choice.h"

#include <cctype>
#include <charconv>

#include "ports/pin_table.h"

namespace sb {
namespace {

constexpr std::string_view ppdev_prefix = "ppdev:";
constexpr std::string_view io_prefix = "io:";
constexpr std::string_view ftdi_prefix = "ftdi:";
constexpr std::string_view gpio_prefix = "gpio:";
constexpr uint32_t least_hold_us = 1;
constexpr uint32_t most_hold_us = 1000;
constexpr uint8_t ftdi_channels = 4;  // A to D, as on an FT4232H
constexpr unsigned lowest_io_base = 0x100;
constexpr unsigned highest_io_base = 0xFFFC;

// Built by appending: GCC 12 warns falsely on a literal joined to a temporary string.
Outcome<PortChoice> refuse(std::string_view lead, std::string_view text, std::string_view advice) {
  std::string failure(lead);
  failure.append("\"").append(text).append("\": ").append(advice);
  return Outcome<PortChoice>::failed(failure);
}

template <typename Number>
bool parse_whole(std::string_view digits, int radix, Number& value) {
  const char* const end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value, radix);
  return !digits.empty() && error == std::errc{} && stop == end;
}

// SERIAL, or VID:PID[:INDEX], then /CHANNEL.
Outcome<PortChoice> parse_ftdi(std::string_view text, PortChoice choice) {
  std::string_view address = text.substr(ftdi_prefix.size());
  if (const std::size_t slash = address.find('/'); slash != std::string_view::npos) {
    const std::string_view channel = address.substr(slash + 1);
    const char letter = channel.size() == 1 ? static_cast<char>(channel[0] & ~0x20) : 0;
    if (letter < 'A' || letter >= 'A' + ftdi_channels) {
      return refuse("", text, "the channel is a letter A to D, as ftdi:/B for a chip's second.");
    }
    choice.ftdi.channel = static_cast<uint8_t>(letter - 'A');
    address = address.substr(0, slash);
  }
  if (const std::size_t colon = address.find(':'); colon != std::string_view::npos) {
    const std::string_view vendor = address.substr(0, colon);
    std::string_view product = address.substr(colon + 1);
    std::string_view index = "0";
    if (const std::size_t second = product.find(':'); second != std::string_view::npos) {
      index = product.substr(second + 1);
      product = product.substr(0, second);
    }
    if (vendor.size() != 4 || product.size() != 4 || !parse_whole(vendor, 16, choice.ftdi.vendor) ||
        !parse_whole(product, 16, choice.ftdi.product) || choice.ftdi.vendor == 0 ||
        !parse_whole(index, 10, choice.ftdi.index)) {
      return refuse("", text,
                    "give the USB ids as four hex digits each and the index as a number, as "
                    "ftdi:0403:6001 or ftdi:0403:6001:1 for the second such adapter (see lsusb).");
    }
  } else {
    for (const char c : address) {
      if (!std::isalnum(static_cast<unsigned char>(c))) {
        return refuse("", text,
                      "a serial number has only letters and digits, as ftdi:A10KX3QZ (see "
                      "lsusb -v or /dev/serial/by-id).");
      }
    }
    choice.ftdi.serial = std::string(address);
  }
  choice.kind = PortChoice::Kind::ftdi;
  return choice;
}

// CHIP[:LINES]: gpiochipN, N or /dev/gpiochipN; nine offsets separated by commas.
Outcome<PortChoice> parse_gpio(std::string_view text, PortChoice choice) {
  std::string_view chip = text.substr(gpio_prefix.size());
  std::string_view lines;
  if (const std::size_t colon = chip.find(':'); colon != std::string_view::npos) {
    lines = chip.substr(colon + 1);
    chip = chip.substr(0, colon);
  }
  unsigned number = 0;
  if (chip.starts_with('/')) {
    choice.gpio.chip = std::string(chip);
  } else if (chip.starts_with("gpiochip") && parse_whole(chip.substr(8), 10, number)) {
    choice.gpio.chip = "/dev/" + std::string(chip);
  } else if (parse_whole(chip, 10, number)) {
    choice.gpio.chip = "/dev/gpiochip" + std::string(chip);
  } else {
    return refuse("", text, "name the chip as gpiochip0, 0 or /dev/gpiochip0 (see gpiodetect).");
  }
  for (std::size_t line = 0; line < gpio_board_lines; ++line) {
    choice.gpio.lines[line] = pin_table[line].gpio_line;
  }
  if (!lines.empty()) {
    std::size_t line = 0;
    bool numbers = true;
    while (numbers) {
      const std::size_t comma = lines.find(',');
      numbers = line < gpio_board_lines &&
                parse_whole(lines.substr(0, comma), 10, choice.gpio.lines[line]);
      ++line;
      if (comma == std::string_view::npos) break;
      lines = lines.substr(comma + 1);
    }
    if (!numbers || line != gpio_board_lines) {
      return refuse("", text,
                    "give the nine line offsets in the order data, latch, clock, aux, load, "
                    "select, paper end, acknowledge, busy, as gpio:gpiochip0:17,27,22,23,24,5,6,"
                    "13,19.");
    }
    for (std::size_t a = 0; a < gpio_board_lines; ++a) {
      for (std::size_t b = a + 1; b < gpio_board_lines; ++b) {
        if (choice.gpio.lines[a] == choice.gpio.lines[b]) {
          return refuse("", text, "each board line needs a line of its own.");
        }
      }
    }
  }
  choice.kind = PortChoice::Kind::gpio;
  return choice;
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
  if (text.starts_with(ftdi_prefix)) return parse_ftdi(text, choice);
  if (text.starts_with(gpio_prefix)) return parse_gpio(text, choice);
  return refuse("unknown port ", text,
                "use virtual (the board drawn in the terminal), ppdev:/dev/parportN (the kernel's "
                "parallel port driver), io:0x378 (direct port I/O, as root), ftdi: (a USB "
                "adapter with an FTDI chip) or gpio:gpiochip0 (a GPIO chip).");
}

Outcome<uint32_t> parse_port_hold(std::string_view text) {
  uint32_t microseconds = 0;
  if (!parse_whole(text, 10, microseconds) || microseconds < least_hold_us ||
      microseconds > most_hold_us) {
    std::string failure("--port-hold \"");
    failure.append(text).append("\": give the microseconds, a whole number from 1 to 1000.");
    return Outcome<uint32_t>::failed(failure);
  }
  return microseconds * 1000;
}

std::string port_usage() {
  constexpr std::size_t width = 80;
  const std::string indent(28, ' ');
  // The GPIO lines' names and default offsets, from the pin table, broken to fit 80 columns.
  std::string text = indent + "LINES: offsets for";
  std::size_t column = text.size();
  std::string defaults;
  for (std::size_t line = 0; line < gpio_board_lines; ++line) {
    const std::string word =
        std::string(pin_table[line].name) + (line + 1 < gpio_board_lines ? "," : "");
    if (column + 1 + word.size() > width) {
      text.append("\n").append(indent);
      column = indent.size();
    } else {
      text.append(" ");
      ++column;
    }
    text.append(word);
    column += word.size();
    defaults.append(line == 0 ? "" : ",").append(std::to_string(pin_table[line].gpio_line));
  }
  return "  --port virtual            the virtual board, drawn below the console (default)\n"
         "  --port ppdev:/dev/parportN  a parallel port through the kernel's ppdev driver\n"
         "  --port io:BASE            a parallel port by direct I/O, as io:0x378 (root)\n"
         "  --port ftdi:[SERIAL|VID:PID[:INDEX]][/CHANNEL]\n" +
         indent + "a USB adapter with an FTDI chip, in bit-bang mode\n" +
         "  --port gpio:CHIP[:LINES]  GPIO lines, as gpio:gpiochip0\n" + text + "\n" + indent +
         "(a Raspberry Pi's: " + defaults + ")\n" +
         "  --port-hold MICROSECONDS  the least time an FTDI adapter holds a state (1)\n";
}

}  // namespace sb
