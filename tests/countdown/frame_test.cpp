/*
 * Builds a countdown state from a few settings, composes the board frame from it and compares that
 * frame, slot by slot, with a hand-written one. Both sides pass through describe(), so a mismatch
 * prints as two readable lines of codes and dots. The composer is called directly and no tick
 * runs, so the clock values and the blink phase are exactly those of the case. The cases cover the
 * ordinary match layout, the last minute with its hundredths, the time of day, and the score,
 * foul, period and signal slots.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boardlink/glyphs.h"
#include "countdown/countdown_frame.h"

namespace sb::testing {
namespace {

// A frame as "code.dot" per slot, slot 1 first, so that a failure shows the whole frame.
std::string describe(const Frame& frame) {
  std::string text;
  for (uint8_t index = 0; index < frame.length; ++index) {
    const FrameSlot& slot = frame.slots[index];
    // The code is printed as a number, so the slots {100, 0}, {4, 1} become "100 4. ". A missing
    // or surplus slot also shows, because the text runs to the length of the frame.
    text += std::to_string(slot.code) + (slot.dot != 0 ? "." : "") + " ";
  }
  // slots() only adds slots and asks for no turn of the line, so a composed frame that turns it
  // gets this suffix and fails the comparison.
  if (frame.aux_line_after_first_slot != keep_aux_line) text += "(aux turned)";
  return text;
}

// The defaults describe a match stopped at 20:00 in period 1 with no points, fouls or signal, and
// a case names only what differs. Designated initialisers must keep the order in which the fields
// stand here.
struct Setting {
  int16_t minutes = 20;
  int16_t seconds = 0;
  int16_t hundredths = 0;
  uint8_t running = 0;
  bool blink_phase = false;
  int16_t period = 1;
  uint8_t home = 0, guest = 0, home_fouls = 0, guest_fouls = 0;
  uint8_t signal = signal_none;
  uint8_t clock_mode = 0;
  uint16_t hour = 0, minute = 0;
};

// State fields without a setting, such as the attack clock, keep the defaults of CountdownState.
Frame frame_of(const Setting& setting) {
  CountdownState state;
  state.minutes = setting.minutes;
  state.seconds = setting.seconds;
  state.hundredths = setting.hundredths;
  state.running = setting.running;
  state.period = setting.period;
  state.home_score = setting.home;
  state.guest_score = setting.guest;
  state.home_fouls = setting.home_fouls;
  state.guest_fouls = setting.guest_fouls;
  state.signal_code = setting.signal;
  state.clock_mode = setting.clock_mode;
  state.wall_time.hour = setting.hour;
  state.wall_time.minute = setting.minute;
  return compose_countdown_frame(state, setting.blink_phase);
}

Frame slots(const std::vector<FrameSlot>& list) {
  Frame frame;
  for (const FrameSlot& slot : list) frame.add(slot);
  return frame;
}

constexpr FrameSlot z{0, 0};  // the glyph zero without the dot

TEST(CountdownFrame, ShowsEachLayout) {
  struct CountdownLayoutCase {
    const char* name;
    Setting setting;
    Frame expected;
  };
  // Slots 2 to 5 hold the time with its lowest digit first: 12:34 gives 4, 3, 2, 1. With no
  // minutes left they hold hundredths and seconds instead, so 0:45.30 gives 0, 3, 5, 4. Scores put
  // the tens before the units and show the hundred as the dot on the tens: 150 is {5, 1}, {0, 0}.
  // Hundredths of 100 have no tens digit, hence the blank glyph.
  const CountdownLayoutCase cases[] = {
      {"match, stopped at 12:34",
       {.minutes = 12, .seconds = 34},
       slots({{100, 0}, {4, 1}, {3, 0}, {2, 0}, {1, 0}, {1, 0}, z, z, z, z, z, z})},
      {"match, running at 9:41 in the blink phase",
       {.minutes = 9, .seconds = 41, .hundredths = 20, .running = 1, .blink_phase = true},
       slots({{100, 0}, {1, 0}, {4, 1}, {9, 0}, {0, 1}, {1, 0}, z, z, z, z, z, z})},
      {"match, running at 1:00.70 out of the blink phase",
       {.minutes = 1, .seconds = 0, .hundredths = 70, .running = 1},
       slots({{100, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 1}, {1, 0}, z, z, z, z, z, z})},
      {"last minute, running at 0:45.30",
       {.minutes = 0, .seconds = 45, .hundredths = 30, .running = 1, .blink_phase = true},
       slots({{100, 0}, {0, 0}, {3, 1}, {5, 1}, {4, 1}, {1, 0}, z, z, z, z, z, z})},
      {"last minute, stopped at 0:07.08",
       {.minutes = 0, .seconds = 7, .hundredths = 8},
       slots({{100, 0}, {8, 1}, {0, 1}, {7, 0}, {0, 0}, {1, 0}, z, z, z, z, z, z})},
      {"last minute, hundredths still at the start value 100",
       {.minutes = 0, .seconds = 0, .hundredths = 100},
       slots({{100, 0}, {0, 1}, {glyph_blank, 1}, {0, 0}, {0, 0}, {1, 0}, z, z, z, z, z, z})},
      {"time of day at 09:05, whatever the match",
       {.minutes = 3,
        .running = 1,
        .home = 150,
        .home_fouls = 4,
        .signal = signal_horn,
        .clock_mode = 1,
        .hour = 9,
        .minute = 5},
       slots({{glyph_blank, 0}, {5, 0}, {0, 1}, {9, 0}, {0, 0}, z, z, z, z, z, z, z})},
      {"time of day at 23:59",
       {.clock_mode = 1, .hour = 23, .minute = 59},
       slots({{glyph_blank, 0}, {9, 0}, {5, 1}, {3, 0}, {2, 0}, z, z, z, z, z, z, z})},
      {"extra period, points, fouls and the horn signal",
       {.minutes = 5,
        .period = 3,
        .home = 150,
        .guest = 99,
        .home_fouls = 8,
        .guest_fouls = 3,
        .signal = signal_horn},
       slots({{101, 0},
              {0, 1},
              {0, 0},
              {5, 0},
              {0, 0},
              {raw_letter_h, 0},
              {5, 1},
              {0, 0},
              {9, 0},
              {9, 0},
              {8, 0},
              {3, 0}})},
      {"period 2, 5 and 100 points, attack signal",
       {.period = 2, .home = 5, .guest = 100, .signal = signal_attack},
       slots({{103, 0},
              {0, 1},
              {0, 0},
              {0, 0},
              {2, 0},
              {2, 0},
              {0, 0},
              {5, 0},
              {0, 1},
              {0, 0},
              z,
              z})},
      {"199 points",
       {.home = 199, .guest = 109},
       slots({{100, 0},
              {0, 1},
              {0, 0},
              {0, 0},
              {2, 0},
              {1, 0},
              {9, 1},
              {9, 0},
              {0, 1},
              {9, 0},
              z,
              z})},
  };
  for (const CountdownLayoutCase& c : cases) {
    // EXPECT rather than ASSERT lets the remaining cases run after a failure.
    EXPECT_EQ(describe(frame_of(c.setting)), describe(c.expected)) << c.name;
  }
}

}  // namespace
}  // namespace sb::testing
