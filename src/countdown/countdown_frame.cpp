#include "countdown/countdown_frame.h"

#include <array>

namespace sb {
namespace {

// Slot numbers, 1 first.
constexpr uint8_t signal_slot = 1;
constexpr uint8_t clock_units_slot = 2;  // the four clock digits, least significant first
constexpr uint8_t period_slot = 6;
constexpr uint8_t home_tens_slot = 7;
constexpr uint8_t guest_tens_slot = 9;
constexpr uint8_t home_fouls_slot = 11;
constexpr uint8_t guest_fouls_slot = 12;

constexpr GlyphCode glyph_zero = 0;

uint8_t flag(bool value) { return value ? 1 : 0; }

// Slot numbers start at 1 while the array starts at 0; number must be 1 to 12, as 0 would wrap to
// a huge index.
FrameSlot& slot(Frame& frame, uint8_t number) { return frame.slots[number - 1u]; }

// Twelve slots, every one blank until it is set.
Frame blank_frame() {
  Frame frame;
  frame.length = countdown_frame_slots;
  return frame;
}

GlyphCode period_code(int16_t period) {
  return period >= extra_period ? raw_letter_h : static_cast<GlyphCode>(period);
}

// Tens of the points below 100 with the hundred as the dot, then the units.
void put_points(Frame& frame, uint8_t tens_slot, uint8_t points) {
  // With 137 points the tens slot gets the tens of 37 and a lit dot for the hundred, and the next
  // slot gets 7.
  slot(frame, tens_slot) = FrameSlot{tens_digit(points % 100), flag(points > 99)};
  slot(frame, static_cast<uint8_t>(tens_slot + 1)) = FrameSlot{units_digit(points), 0};
}

// The four clock digits as two pairs, the lower pair in slots 2 and 3, with their dots in slot
// order.
struct ClockDigits {
  int lower_pair;
  int upper_pair;
  std::array<uint8_t, 4> dots;
};

// A clock of 12:34 has lower pair 34 and upper pair 12, so slots 2 to 5 receive 4, 3, 2, 1.
void put_clock(Frame& frame, const ClockDigits& digits) {
  const GlyphCode codes[4] = {units_digit(digits.lower_pair), tens_digit(digits.lower_pair),
                              units_digit(digits.upper_pair), tens_digit(digits.upper_pair)};
  for (uint8_t index = 0; index < 4; ++index) {
    slot(frame, static_cast<uint8_t>(clock_units_slot + index)) =
        FrameSlot{codes[index], digits.dots[index]};
  }
}

Frame match_frame(const CountdownState& state, bool blink_phase) {
  Frame frame = blank_frame();
  slot(frame, signal_slot) = FrameSlot{state.signal_code, 0};
  const uint8_t stopped = flag(state.running == 0);
  const uint8_t blink = flag(blink_phase);
  if (countdown_clock_reading(state) == ClockReading::minutes_seconds) {
    put_clock(frame, {state.seconds, state.minutes, {stopped, blink, 0, state.running}});
  } else {
    put_clock(frame, {state.hundredths, state.seconds, {stopped, 1, blink, state.running}});
  }
  slot(frame, period_slot) = FrameSlot{period_code(state.period), 0};
  put_points(frame, home_tens_slot, state.home_score);
  put_points(frame, guest_tens_slot, state.guest_score);
  slot(frame, home_fouls_slot) = FrameSlot{state.home_fouls, 0};
  slot(frame, guest_fouls_slot) = FrameSlot{state.guest_fouls, 0};
  return frame;
}

Frame time_of_day_frame(const WallTime& time) {
  Frame frame = blank_frame();
  // Fills every slot with zero first; the signal and clock slots are overwritten afterwards, so
  // this loop must stay ahead of them.
  for (uint8_t number = 1; number <= countdown_frame_slots; ++number) {
    slot(frame, number) = FrameSlot{glyph_zero, 0};
  }
  slot(frame, signal_slot) = FrameSlot{glyph_blank, 0};
  put_clock(frame, {time.minute, time.hour, {0, 1, 0, 0}});
  return frame;
}

}  // namespace

ClockReading countdown_clock_reading(const CountdownState& state) {
  if (state.clock_mode != 0) return ClockReading::time_of_day;
  return state.minutes >= 1 ? ClockReading::minutes_seconds : ClockReading::seconds_hundredths;
}

Frame compose_countdown_frame(const CountdownState& state, bool blink_phase) {
  return countdown_clock_reading(state) == ClockReading::time_of_day
             ? time_of_day_frame(state.wall_time)
             : match_frame(state, blink_phase);
}

}  // namespace sb
