// The data-port byte of every line change, per edition, for both values of the data line.

#include <gtest/gtest.h>

#include <string>

#include "edition_lines.h"

namespace sb::testing {
namespace {

// An edition's line record with one value of its aux line. The horn edition has two entries
// because its aux line can be 0 or 8, and the value goes into each byte written.
struct EditionLines {
  const char* name;
  const LineProperties* lines;
  uint8_t aux;
};

const EditionLines countdown_plain{"countdown-console", &countdown_lines, 8};
const EditionLines countup_plain{"countup-console", &countup_lines, 8};
const EditionLines horn_on{"countup-horn-console, horn line 8", &countup_horn_lines, 8};
const EditionLines horn_off{"countup-horn-console, horn line 0", &countup_horn_lines, 0};
const EditionLines countup_11{"countup-11-console", &countup_11_lines, 0};
const EditionLines lamp{"lamp-test", &lamp_test_line_properties, 0};

struct LineChange {
  const char* name;
  void (*change)(BoardLink&);
  uint8_t clock_before;  // the shared clock/load variable before the change
};

const LineChange latch_low_change{"latch_low", &latch_low, 0};
const LineChange latch_high_change{"latch_high", &latch_high, 0};
const LineChange clock_high_change{"clock_high", &clock_high, 0};
// The two lowering changes start with their own line raised, so the byte they write proves that
// they cleared it.
const LineChange clock_low_change{"clock_low", &clock_low, clock_weight};
const LineChange load_high_change{"load_high", &load_high, 0};
const LineChange load_low_change{"load_low", &load_low, load_weight};

struct ByteCase {
  const EditionLines* edition;
  const LineChange* change;
  uint8_t latch_before;
  uint8_t byte_without_data;  // the byte written while the data line is 0; +1 with it at 1
};

// The expected bytes add up the raised lines: latch 2, clock 4, aux 8 and load 0x10. load_high on
// countup_plain with the latch up gives 0x10 + 8 + 2 = 0x1A; the same change on horn_off with the
// latch down gives 0x10.
const ByteCase byte_cases[] = {
    {&countdown_plain, &latch_low_change, latch_weight, 0x08},
    {&countdown_plain, &latch_high_change, 0, 0x0A},
    {&countdown_plain, &clock_high_change, 0, 0x0C},
    {&countdown_plain, &clock_low_change, 0, 0x08},
    {&countup_plain, &latch_low_change, latch_weight, 0x08},
    {&countup_plain, &latch_high_change, 0, 0x0A},
    {&countup_plain, &clock_high_change, 0, 0x0C},
    {&countup_plain, &clock_low_change, 0, 0x08},
    {&countup_plain, &clock_high_change, latch_weight, 0x0E},
    {&countup_plain, &clock_low_change, latch_weight, 0x0A},
    {&countup_plain, &load_high_change, latch_weight, 0x1A},
    {&countup_plain, &load_low_change, latch_weight, 0x0A},
    {&horn_on, &latch_low_change, latch_weight, 0x08},
    {&horn_on, &latch_high_change, 0, 0x0A},
    {&horn_on, &clock_high_change, 0, 0x0C},
    {&horn_on, &clock_low_change, 0, 0x08},
    {&horn_on, &load_high_change, 0, 0x18},
    {&horn_on, &load_low_change, 0, 0x08},
    {&horn_off, &latch_low_change, latch_weight, 0x00},
    {&horn_off, &latch_high_change, 0, 0x02},
    {&horn_off, &clock_high_change, 0, 0x04},
    {&horn_off, &clock_low_change, 0, 0x00},
    {&horn_off, &load_high_change, 0, 0x10},
    {&horn_off, &load_low_change, 0, 0x00},
    {&countup_11, &latch_low_change, latch_weight, 0x00},
    {&countup_11, &latch_high_change, 0, 0x02},
    {&countup_11, &clock_high_change, 0, 0x04},
    {&countup_11, &clock_low_change, 0, 0x00},
    {&lamp, &latch_low_change, latch_weight, 0x00},
    {&lamp, &latch_high_change, 0, 0x02},
    {&lamp, &clock_high_change, 0, 0x04},
    {&lamp, &clock_low_change, 0, 0x00},
};

// A change updates the line state and then writes the whole port byte, because the lines share one
// port: a line left out of the sum would drop.
TEST(LineChanges, EachWritesOneByteComposedOfEveryLine) {
  for (const ByteCase& row : byte_cases) {
    for (uint8_t data : {uint8_t{0}, uint8_t{1}}) {
      SCOPED_TRACE(std::string(row.edition->name) + ": " + row.change->name + ", latch " +
                   std::to_string(row.latch_before) + ", data " + std::to_string(data));
      RecordingPlatform port;
      BoardLink link{&port, row.edition->lines, row.edition->aux,
                     LineState{data, row.change->clock_before, row.latch_before}};
      row.change->change(link);
      EXPECT_EQ(port.log, data_writes({row.byte_without_data + data}));
      // Composing again after the write gives the same byte, so the link's state agrees with what
      // the port last received.
      EXPECT_EQ(compose_port_byte(link), row.byte_without_data + data);
    }
  }
}

// After the delay, settle_pass holds the number of passes run, which must equal settle_passes of
// the line record. The test reads this counter because the delay leaves no other trace.
TEST(LineChanges, TheSettleDelayRunsThePassesOfTheLineRecord) {
  for (const uint8_t passes : {uint8_t{1}, uint8_t{3}, uint8_t{51}}) {
    RecordingPlatform port;
    const LineProperties lines{.settle_passes = passes};
    BoardLink link{&port, &lines, aux_line_low, LineState{}};
    settle_delay(link);
    EXPECT_EQ(int{link.settle_pass}, int{passes});
  }
}

// Clock and load share one variable, so raising one replaces the other. Here 0x18 turns into 0x0C
// in a single write: the load weight 0x10 falls as the clock weight 4 rises, with no load_low
// between them.
TEST(LineChanges, TheClockAndTheLoadLineAreNeverHighTogether) {
  RecordingPlatform port;
  const uint8_t aux = 8;
  BoardLink link{&port, &countup_lines, aux, LineState{}};
  load_high(link);
  clock_high(link);
  load_high(link);
  load_low(link);
  EXPECT_EQ(port.log, data_writes({0x18, 0x0C, 0x18, 0x08}));
  EXPECT_EQ(link.lines.clock_line, 0);
}

// With data 1 the pulse writes 0x05 and 0x01. The data bit is in both bytes, so it is steady
// across both clock edges.
TEST(LineChanges, APulseRaisesAndLowersTheClockCarryingTheDataLine) {
  for (uint8_t data : {uint8_t{0}, uint8_t{1}}) {
    RecordingPlatform port;
    BoardLink link{&port, &lamp_test_line_properties, aux_line_low, LineState{data, 0, 0}};
    clock_pulse(link);
    EXPECT_EQ(port.log, data_writes({0x04 + data, 0x00 + data}));
  }
}

TEST(LineChanges, ResettingTheLinesWritesNothing) {
  RecordingPlatform port;
  // Before the reset these lines compose to 1 + 0x10 + 2 + 8 = 0x1B; afterwards the 8 of the aux
  // line is what is left. The port keeps its old byte until the next line change writes.
  BoardLink link{&port, &countup_lines, aux_line_high, LineState{1, load_weight, latch_weight}};
  reset_lines(link);
  EXPECT_TRUE(port.log.empty());
  EXPECT_EQ(compose_port_byte(link), aux_line_high);
}

// Assigning aux_line writes nothing by itself; the new value goes out with the next line change.
// That is why latch_low writes 0x00 here, while latch_high before it wrote 2 + 8 = 0x0A.
TEST(LineChanges, TheAuxLineIsTheLinksValueAtEveryWrite) {
  RecordingPlatform port;
  BoardLink link{&port, &countup_horn_lines, aux_line_high, LineState{}};
  latch_high(link);
  link.aux_line = aux_line_low;
  latch_low(link);
  link.aux_line = aux_line_high;
  clock_high(link);
  EXPECT_EQ(port.log, data_writes({0x0A, 0x00, 0x0C}));
}

TEST(LineChanges, BindingALinkSetsTheAuxLineOfItsSourceAndClearsTheLines) {
  struct BindingALinkSetsTheAuxLineOfItsSourceAndClearsTheLinesCase {
    AuxLineSource source;
    uint8_t aux;
  };
  for (const BindingALinkSetsTheAuxLineOfItsSourceAndClearsTheLinesCase& row :
       {BindingALinkSetsTheAuxLineOfItsSourceAndClearsTheLinesCase{AuxLineSource::absent, 0},
        BindingALinkSetsTheAuxLineOfItsSourceAndClearsTheLinesCase{AuxLineSource::constant_high, 8},
        BindingALinkSetsTheAuxLineOfItsSourceAndClearsTheLinesCase{AuxLineSource::horn_line, 0}}) {
    RecordingPlatform port;
    // The record's aux_line names where the value comes from, not the value. A horn_line source
    // binds as 0, so the line starts low until link.aux_line is set.
    const LineProperties lines{.aux_line = row.source};
    // The link starts with an aux value that none of the sources gives and with the data, clock
    // and latch lines raised, so a leftover of any of them would show in the composed byte.
    BoardLink link{&port, &countup_lines, 0x55, LineState{1, clock_weight, latch_weight}};
    bind_board_link(link, port, lines);
    EXPECT_EQ(compose_port_byte(link), row.aux);
    EXPECT_TRUE(port.log.empty());
  }
}

}  // namespace
}  // namespace sb::testing
