/*
 * Turns the match record or the wall time into glyph slots and hands them to send_slot one by one,
 * so the order of the calls is the order in which the board gets them. Composing a match frame
 * also changes the record: the horn countdown runs here and therefore stands still on ticks that
 * send the time of day.
 */
#include "countup/frames.h"

#include "boardlink/frame.h"

namespace sb {
namespace {

constexpr GlyphCode horn_lit_glyph = 8;  // every line of the position on, with the dot
constexpr GlyphCode horn_muted_glyph = 0;
constexpr uint8_t horn_line_sounding = 8;
constexpr uint8_t horn_line_silent = 0;
constexpr uint8_t trailing_blank_slots = 7;

// Drops a leading zero: 12 gives the digit 1, while 7 and 0 both give a blank and leave the number
// to the units slot.
GlyphCode tens_or_blank(int value) { return value < 10 ? glyph_blank : tens_digit(value); }

FrameSlot sounding_horn_slot(const CountupState& state, HornSlotKind kind) {
  if (kind == HornSlotKind::lit_while_enabled && state.horn_enabled == 0) {
    return {horn_muted_glyph, 0};
  }
  return {horn_lit_glyph, 1};
}

// The test is made once, before the count falls, so slot, line and count agree. With horn_ticks at
// 1 the horn slot is still sent as sounding and the count drops to 0; the next frame sends a
// blank, and the guard keeps the byte from wrapping to 255.
void send_horn_slot(BoardLink& link, CountupState& state, const CountupEdition& edition) {
  const bool sounding = state.horn_ticks > 0;
  const FrameSlot slot =
      sounding ? sounding_horn_slot(state, edition.horn_slot) : FrameSlot{glyph_blank, 0};
  send_slot(link, slot.code, slot.dot);
  if (edition.aux_line == AuxLineSource::horn_line) {
    state.horn_line = sounding ? horn_line_sounding : horn_line_silent;
  }
  if (sounding) state.horn_ticks = static_cast<uint8_t>(state.horn_ticks - 1);
}

}  // namespace

void compose_match_frame(BoardLink& link, CountupState& state, const CountupEdition& edition,
                         bool blink) {
  if (edition.horn_slot != HornSlotKind::none) send_horn_slot(link, state, edition);
  // The clock goes out units first: 7:05 is sent as 5, 0, 7, blank. The dots here and on the
  // minute tens show the run state, and as running is 0 or 1, exactly one of them is lit.
  send_slot(link, units_digit(state.seconds), state.running == 0 ? 1 : 0);
  send_slot(link, tens_digit(state.seconds), blink ? 1 : 0);
  send_slot(link, units_digit(state.minutes), 0);
  send_slot(link, tens_or_blank(state.minutes), state.running);
  send_slot(link, static_cast<GlyphCode>(state.period), 0);
  // Scores go tens first, the reverse of the clock digits.
  send_slot(link, tens_or_blank(state.home_score), 0);
  send_slot(link, units_digit(state.home_score), 0);
  send_slot(link, tens_or_blank(state.guest_score), 0);
  send_slot(link, units_digit(state.guest_score), 0);
  send_slot(link, state.home_fouls, 0);
  send_slot(link, state.guest_fouls, 0);
}

void compose_time_of_day_frame(BoardLink& link, const WallTime& wall_time) {
  send_slot(link, glyph_blank, 0);
  send_slot(link, units_digit(wall_time.minute), 0);
  send_slot(link, tens_digit(wall_time.minute), 1);
  send_slot(link, units_digit(wall_time.hour), 0);
  send_slot(link, tens_or_blank(wall_time.hour), 0);
  for (uint8_t slot = 0; slot < trailing_blank_slots; ++slot) send_slot(link, glyph_blank, 0);
}

}  // namespace sb
