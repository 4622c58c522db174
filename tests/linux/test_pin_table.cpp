// The pin table is the one home of the wiring: the core's line weights and status bits agree
// with it, no two lines that a board uses share an adapter's pin, and docs/wiring.md shows every
// row of it as it is.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "boardlink/input_lines.h"
#include "boardlink/line_properties.h"
#include "boardlink/line_state.h"
#include "null_platform.h"
#include "ports/pin_table.h"

namespace sb {
namespace {

using ::testing::HasSubstr;

constexpr uint8_t weight(PortLine line) { return static_cast<uint8_t>(1u << pin_row(line).bit); }

TEST(PinTable, TheCoreComposesTheDataRegisterByIt) {
  EXPECT_EQ(data_weight, weight(PortLine::data));
  EXPECT_EQ(latch_weight, weight(PortLine::latch));
  EXPECT_EQ(clock_weight, weight(PortLine::clock));
  EXPECT_EQ(aux_line_high, weight(PortLine::aux));
  EXPECT_EQ(load_weight, weight(PortLine::load));
  for (std::size_t index = 0; index < pin_table.size(); ++index) {
    EXPECT_EQ(static_cast<std::size_t>(pin_table[index].line), index) << "rows in line order";
  }
}

class FixedStatus final : public NullPlatform {
 public:
  uint8_t status = open_status;
  uint8_t read_status_port() override { return status; }
};

TEST(PinTable, TheCoreReadsEachInputPinAsTheTableSays) {
  // Each input held low alone, as a pressed button holds it; the value the core reads.
  const std::pair<PortLine, uint8_t> buttons[] = {{PortLine::select, 1},
                                                  {PortLine::paper_end, 2},
                                                  {PortLine::acknowledge, 4},
                                                  {PortLine::busy, 8}};
  FixedStatus platform;
  BoardLink link;
  bind_board_link(link, platform, LineProperties{});
  EXPECT_EQ(read_input_lines(link), 0) << "every pin open";
  for (const auto& [line, value] : buttons) {
    const PinRow& row = pin_row(line);
    const auto mask = static_cast<uint8_t>(1u << row.bit);
    // A low pin reads 0 in the register, or 1 where the port inverts it.
    platform.status = row.inverted ? static_cast<uint8_t>(open_status | mask)
                                   : static_cast<uint8_t>(open_status & ~mask);
    EXPECT_EQ(read_input_lines(link), value) << row.name;
  }
}

TEST(PinTable, NoTwoLinesOfABoardShareAnAdaptersPin) {
  for (const BoardWiring wiring :
       {BoardWiring::outputs_only, BoardWiring::push_buttons, BoardWiring::keypad}) {
    const LineSet lines = lines_in_use(wiring);
    std::set<uint8_t> ftdi_pins;
    for (std::size_t index = 0; index < board_line_count; ++index) {
      if ((lines & line_bit(pin_table[index].line)) == 0) continue;
      EXPECT_LT(pin_table[index].ftdi_bit, 8);
      EXPECT_TRUE(ftdi_pins.insert(pin_table[index].ftdi_bit).second) << pin_table[index].name;
    }
  }
  std::set<uint8_t> gpio_lines;
  std::set<uint8_t> header_pins;
  for (std::size_t index = 0; index < board_line_count; ++index) {
    EXPECT_TRUE(gpio_lines.insert(pin_table[index].gpio_line).second);
    EXPECT_TRUE(header_pins.insert(pin_table[index].pi_header_pin).second);
  }
}

TEST(PinTable, TheAdaptersCarryThePcsLevels) {
  // Each output on its FTDI pin, bits 5 to 7 nowhere; busy's pin high reads 0, as on a PC.
  const LineSet keypad = lines_in_use(BoardWiring::keypad);
  EXPECT_EQ(ftdi_outputs(0xFF, keypad), 0x1F);
  EXPECT_EQ(ftdi_outputs(0x1A, lines_in_use(BoardWiring::push_buttons)), 0x0A);
  EXPECT_EQ(status_from_ftdi(0xFF, lines_in_use(BoardWiring::push_buttons)), 0x7F);
  EXPECT_EQ(status_from_ftdi(0x00, lines_in_use(BoardWiring::push_buttons)), 0x8F);
  EXPECT_EQ(status_from_ftdi(0x00, keypad), 0x6F) << "only select is read on a keypad board";
  EXPECT_EQ(gpio_outputs(0xFF), 0x1F);
  EXPECT_EQ(status_from_gpio(0x000), 0x8F);
  EXPECT_EQ(status_from_gpio(0x1FF), 0x7F);
}

std::string wiring_page() {
  std::ifstream in(SB_SOURCE_DIR "/docs/wiring.md");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string pins(uint8_t pin) { return std::to_string(pin); }

TEST(PinTable, TheWiringPageShowsEveryRow) {
  const std::string page = wiring_page();
  ASSERT_FALSE(page.empty());
  for (const PinRow& row : pin_table) {
    const std::string pin = pins(row.connector_pin);
    const std::string bit = std::to_string(row.bit);
    switch (row.port_register) {
      case PortRegister::data: EXPECT_THAT(page, HasSubstr("| " + pin + " | " + bit + " |")); break;
      case PortRegister::status:
        EXPECT_THAT(page, HasSubstr("| " + pin + " | " + std::string(row.name) + " | " + bit));
        break;
      case PortRegister::control:
        EXPECT_THAT(page, HasSubstr("| " + pin + " | " + std::string(row.name) + " | " + bit +
                                    " | " + (row.inverted ? "yes" : "no") + " |"));
        break;
    }
    if (row.ftdi_bit == no_pin) continue;
    EXPECT_THAT(page, HasSubstr("| " + std::string(row.name) + " | " + pin + " | D" +
                                std::to_string(row.ftdi_bit) + " |"));
    EXPECT_THAT(page,
                HasSubstr("| " + std::string(row.name) + " | " + pin + " | GPIO" +
                          std::to_string(row.gpio_line) + " | " + pins(row.pi_header_pin) + " |"));
  }
}

}  // namespace
}  // namespace sb
