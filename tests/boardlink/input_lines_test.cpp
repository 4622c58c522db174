// The status lines: the input value, the keypad scan's port traffic and the edge rule.

#include "boardlink/input_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "edition_lines.h"

namespace sb::testing {
namespace {

// The value is the status shifted right by four, with the low three bits of the result inverted.
// For 0x4F the high nibble is 0100, and inverting bits 4 to 6 gives 0011, so 3. Bit 7 passes
// through as it is: 0xFF gives 8.
TEST(InputLines, TheValueIsTheStatusWithBitsFourToSixInverted) {
  struct TheValueIsTheStatusWithBitsFourToSixInvertedCase {
    uint8_t status;
    uint8_t value;
  };
  // The pairs 0x7F and 0x78 (both 0), and 0x80 and 0x87 (both 15), show that status bits 0 to 3 do
  // not reach the value.
  const TheValueIsTheStatusWithBitsFourToSixInvertedCase cases[] = {
      {0x7F, 0}, {0x6F, 1},  {0x5F, 2},  {0x3F, 4}, {0xFF, 8}, {0x4F, 3},
      {0x00, 7}, {0x80, 15}, {0x87, 15}, {0x78, 0}, {0xEF, 9}, {0x10, 6}};
  for (const TheValueIsTheStatusWithBitsFourToSixInvertedCase& row : cases) {
    RecordingPlatform port;
    port.status_bytes = {row.status};
    BoardLink link{&port, &countdown_lines, aux_line_high, LineState{}};
    EXPECT_EQ(read_input_lines(link), row.value) << "status " << int{row.status};
    EXPECT_EQ(port.log, std::vector<std::string>{port_line('S', row.status)})
        << "one read and no line change";
  }
}

// The status byte that presents one keypad bit on the serial input.
uint8_t status_for_bit(bool bit) { return bit ? 0x6F : 0x7F; }

struct ScanCase {
  const char* edition;
  const LineProperties* lines;
  uint8_t aux;
  uint8_t latch;
  uint8_t data;
  uint8_t load_high_byte;
  uint8_t load_low_byte;
  uint8_t clock_high_byte;
  uint8_t clock_low_byte;
};

// Each byte is the sum of the lines that are up: data 1, latch 2, clock 4, aux 8, load 0x10. With
// latch and aux high and data 0, the load pulse is 0x10 + 8 + 2 = 0x1A and then 0x0A, and a clock
// pulse is 0x0E and then 0x0A.
const ScanCase scan_cases[] = {
    {"countup-console, latch high", &countup_lines, 8, latch_weight, 0, 0x1A, 0x0A, 0x0E, 0x0A},
    {"countup-console, latch high", &countup_lines, 8, latch_weight, 1, 0x1B, 0x0B, 0x0F, 0x0B},
    {"countup-horn-console, latch low, horn 0", &countup_horn_lines, 0, 0, 0, 0x10, 0x00, 0x04,
     0x00},
    {"countup-horn-console, latch low, horn 0", &countup_horn_lines, 0, 0, 1, 0x11, 0x01, 0x05,
     0x01},
    {"countup-horn-console, latch low, horn 8", &countup_horn_lines, 8, 0, 0, 0x18, 0x08, 0x0C,
     0x08},
    {"countup-horn-console, latch low, horn 8", &countup_horn_lines, 8, 0, 1, 0x19, 0x09, 0x0D,
     0x09},
};

TEST(KeypadScan, ALoadPulseThenEightClockPulsesEachFollowedByARead) {
  for (const ScanCase& row : scan_cases) {
    // 0xA5 reads the same in either bit order, so it is 0x01 that fails if the scan assembles the
    // bits from the wrong end.
    for (uint8_t keys : {uint8_t{0xFF}, uint8_t{0x00}, uint8_t{0xA5}, uint8_t{0x01}}) {
      SCOPED_TRACE(std::string(row.edition) + ", data " + std::to_string(row.data) + ", keys " +
                   std::to_string(keys));
      RecordingPlatform port;
      std::vector<std::string> expected = {port_line('D', row.load_high_byte),
                                           port_line('D', row.load_low_byte)};
      // Bit 7 arrives first. The read follows the falling clock edge, so the expected group is
      // clock high, clock low, status.
      for (int bit = 7; bit >= 0; --bit) {
        const uint8_t status = status_for_bit(((keys >> bit) & 1) != 0);
        port.status_bytes.push_back(status);
        expected.push_back(port_line('D', row.clock_high_byte));
        expected.push_back(port_line('D', row.clock_low_byte));
        expected.push_back(port_line('S', status));
      }
      BoardLink link{&port, row.lines, row.aux, LineState{row.data, 0, row.latch}};
      EXPECT_EQ(scan_keypad(link), keys);
      EXPECT_EQ(port.log, expected);
      // The scan must leave the clock down and the latch and data lines as it found them, since
      // later writes carry their values along.
      EXPECT_EQ(link.lines.clock_line, 0);
      EXPECT_EQ(link.lines.latch_line, row.latch);
      EXPECT_EQ(link.lines.data_line, row.data);
    }
  }
}

TEST(KeypadScan, OnlyTheSerialInputBitOfEachReadCounts) {
  RecordingPlatform port;
  // Bit 4 clear reads as a 1, set as a 0, whatever the other status bits hold.
  port.status_bytes = {0x6F, 0x00, 0xE0, 0x7F, 0xFF, 0x10, 0x2F, 0x9F};
  BoardLink link{&port, &countup_lines, aux_line_high, LineState{0, 0, latch_weight}};
  // Bit 4 of the eight bytes is 0, 0, 0, 1, 1, 1, 0, 1; inverted, with the first read on top, that
  // is 1110 0010.
  EXPECT_EQ(scan_keypad(link), 0b1110'0010);
}

// The event is previous AND NOT scan: 0xFF followed by 0x6F gives 0x90. A pressed key reads 0, so
// a previous value of 0x00 cannot give an event, and the first scan after start stays silent even
// with a key held down.
TEST(KeypadStep, AnEventIsAKeyBitThatWentFromOneToZero) {
  struct AnEventIsAKeyBitThatWentFromOneToZeroCase {
    const char* what;
    uint8_t previous;
    uint8_t scan;
    uint8_t event;
  };
  const AnEventIsAKeyBitThatWentFromOneToZeroCase cases[] = {
      {"the first scan after start gives nothing", 0x00, 0xFD, 0x00},
      {"the first scan of an idle keypad gives nothing", 0x00, 0xFF, 0x00},
      {"bit 1 pressed", 0xFF, 0xFD, 0x02},
      {"bit 1 held", 0xFD, 0xFD, 0x00},
      {"bit 1 released", 0xFD, 0xFF, 0x00},
      {"bits 7 and 4 together", 0xFF, 0x6F, 0x90},
      {"every bit at once", 0xFF, 0x00, 0xFF},
      {"falling and rising bits mixed", 0xAA, 0x55, 0xAA},
  };
  for (const AnEventIsAKeyBitThatWentFromOneToZeroCase& row : cases) {
    SCOPED_TRACE(row.what);
    RecordingPlatform port;
    for (int bit = 7; bit >= 0; --bit) {
      port.status_bytes.push_back(status_for_bit(((row.scan >> bit) & 1) != 0));
    }
    BoardLink link{&port, &countup_lines, aux_line_high, LineState{}};
    uint8_t previous = row.previous;
    EXPECT_EQ(keypad_step(link, previous), row.event);
    // The step stores the scan in previous; without that, a held key would give its event again on
    // the next scan.
    EXPECT_EQ(previous, row.scan);
  }
}

}  // namespace
}  // namespace sb::testing
