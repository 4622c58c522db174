// The board's inputs read through the link: the keypad register through scan_keypad, the push
// buttons and raw status bytes through read_input_lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/face_text.h"
#include "board_fixture.h"

namespace sb::testing {
namespace {

const uint8_t keypad_bytes[] = {0xFF, 0x00, 0x80, 0x01, 0xFD, 0x6F, 0xA5, 0x5A, 0x7E};

std::vector<FrameSlot> digits(uint8_t size) {
  std::vector<FrameSlot> slots;
  for (uint8_t slot = 0; slot < size; ++slot) {
    slots.push_back(FrameSlot{static_cast<GlyphCode>(slot % 10), 0});
  }
  return slots;
}

TEST(BoardKeypad, AScanAfterTheFrameReadsTheKeysAndLeavesTheBoardAlone) {
  for (uint8_t keys : keypad_bytes) {
    SCOPED_TRACE("keys " + std::to_string(keys));
    LinkedBoard linked({12, true}, plain_lines, aux_high);
    linked.platform.board().set_keypad(keys);
    linked.send_frame(digits(12));
    const std::vector<uint8_t> before(linked.board().displayed_bytes().begin(),
                                      linked.board().displayed_bytes().end());
    EXPECT_EQ(scan_keypad(linked.link), keys);
    EXPECT_EQ(std::vector<uint8_t>(linked.board().displayed_bytes().begin(),
                                   linked.board().displayed_bytes().end()),
              before);
    // A second scan loads the register afresh.
    EXPECT_EQ(scan_keypad(linked.link), keys);
  }
}

TEST(BoardKeypad, AScanInsideTheFrameReadsTheKeysAndTheFrameStillShows) {
  for (uint8_t keys : keypad_bytes) {
    SCOPED_TRACE("keys " + std::to_string(keys));
    LinkedBoard linked({12, true}, plain_lines, aux_low);
    linked.platform.board().set_keypad(keys);
    begin_frame(linked.link);
    EXPECT_EQ(scan_keypad(linked.link), keys);
    for (const FrameSlot& slot : digits(12)) send_slot(linked.link, slot.code, slot.dot);
    end_frame(linked.link);
    for (int position = 1; position <= 12; ++position) {
      EXPECT_EQ(describe_segments(linked.board().displayed(position)),
                std::to_string((position - 1) % 10));
    }
  }
}

TEST(BoardKeypad, AnUntouchedKeypadScansAsNoKeyPressed) {
  LinkedBoard linked({12, true}, plain_lines, aux_high);
  EXPECT_EQ(scan_keypad(linked.link), 0xFF);
  linked.send_frame(digits(12));
  EXPECT_EQ(scan_keypad(linked.link), 0xFF);
}

TEST(BoardKeypad, KeysReleasedAndPressedBetweenScansGiveTheirEdgeEvents) {
  LinkedBoard linked({12, true}, plain_lines, aux_high);
  uint8_t previous = 0;
  struct Step {
    uint8_t keys;
    uint8_t event;
  };
  const Step steps[] = {{0xFF, 0x00}, {0xFD, 0x02}, {0xFD, 0x00}, {0xFF, 0x00}, {0x6F, 0x90}};
  for (const Step& step : steps) {
    linked.platform.board().set_keypad(step.keys);
    EXPECT_EQ(keypad_step(linked.link, previous), step.event) << "keys " << int{step.keys};
    EXPECT_EQ(previous, step.keys);
  }
}

TEST(BoardKeypad, ARawStatusByteOverridesTheKeypadUntilTheKeysChange) {
  struct RawKeypadCase {
    uint8_t status;
    uint8_t scan;
  };
  const RawKeypadCase cases[] = {
      {0x7F, 0x00}, {0x6F, 0xFF}, {0x00, 0xFF}, {0xFF, 0x00}, {0xEF, 0xFF}};
  for (const RawKeypadCase& raw : cases) {
    SCOPED_TRACE("status " + std::to_string(raw.status));
    LinkedBoard linked({12, true}, plain_lines, aux_high);
    linked.platform.board().set_keypad(0x5A);
    linked.platform.board().set_status(raw.status);
    EXPECT_EQ(scan_keypad(linked.link), raw.scan);
    linked.platform.board().set_keypad(0x3C);
    EXPECT_EQ(scan_keypad(linked.link), 0x3C);
  }
}

TEST(BoardButtons, ButtonsReadBackAsTheirInputValue) {
  for (uint8_t value = 0; value < 16; ++value) {
    LinkedBoard linked({12, false}, signal_lines, aux_high);
    linked.platform.board().set_buttons(value);
    EXPECT_EQ(read_input_lines(linked.link), value);
  }
}

TEST(BoardButtons, NoButtonPressedReadsZeroUntilSet) {
  LinkedBoard linked({12, false}, signal_lines, aux_high);
  EXPECT_EQ(read_input_lines(linked.link), 0);
  linked.platform.board().set_buttons(4);
  linked.send_frame(digits(12));
  EXPECT_EQ(read_input_lines(linked.link), 4) << "a frame does not touch the buttons";
}

TEST(BoardButtons, ARawStatusByteReplacesTheButtonsUntilTheyAreSetAgain) {
  struct RawButtonsCase {
    uint8_t status;
    uint8_t value;
  };
  // Bits 4..6 read inverted, bit 7 straight; bits 0..3 fall away.
  const RawButtonsCase cases[] = {{0x7F, 0}, {0x6F, 1},  {0x5F, 2}, {0x3F, 4}, {0xFF, 8},
                                  {0x00, 7}, {0x80, 15}, {0x70, 0}, {0x8F, 15}};
  for (const RawButtonsCase& raw : cases) {
    LinkedBoard linked({12, false}, signal_lines, aux_high);
    linked.platform.board().set_buttons(2);
    linked.platform.board().set_status(raw.status);
    EXPECT_EQ(linked.board().read_status_port(), raw.status);
    EXPECT_EQ(read_input_lines(linked.link), raw.value) << "status " << int{raw.status};
    linked.platform.board().set_buttons(8);
    EXPECT_EQ(read_input_lines(linked.link), 8);
  }
}

}  // namespace
}  // namespace sb::testing
