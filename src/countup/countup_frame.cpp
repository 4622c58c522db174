#include "countup/countup_frame.h"

namespace sb {
namespace {

constexpr GlyphCode horn_lit_glyph = 8;  // every line of the position on, with the dot
constexpr GlyphCode horn_muted_glyph = 0;
constexpr uint8_t trailing_blank_slots = 7;

GlyphCode tens_or_blank(int value) { return value < 10 ? glyph_blank : tens_digit(value); }

bool horn_sounding(const CountupState& state) { return state.horn_ticks > 0; }

bool drives_horn_line(const CountupEdition& edition) {
  return edition.lines.aux_line == AuxLineSource::horn_line;
}

// The horn line right after the horn slot has been sent: high while the horn sounds.
uint8_t horn_line_after_horn_slot(const CountupState& state) {
  return horn_sounding(state) ? aux_line_high : aux_line_low;
}

FrameSlot horn_slot(const CountupState& state, HornSlotKind kind) {
  if (!horn_sounding(state)) return {glyph_blank, 0};
  if (kind == HornSlotKind::lit_while_enabled && state.horn_enabled == 0) {
    return {horn_muted_glyph, 0};
  }
  return {horn_lit_glyph, 1};
}

uint8_t flag(bool value) { return value ? 1 : 0; }

Frame match_frame(const CountupState& state, const CountupEdition& edition, bool blink) {
  Frame frame;
  if (edition.horn_slot != HornSlotKind::none) {
    frame.add(horn_slot(state, edition.horn_slot));
    if (drives_horn_line(edition))
      frame.aux_line_after_first_slot = horn_line_after_horn_slot(state);
  }
  frame.add({units_digit(state.seconds), flag(state.running == 0)});
  frame.add({tens_digit(state.seconds), flag(blink)});
  frame.add({units_digit(state.minutes), 0});
  frame.add({tens_or_blank(state.minutes), state.running});
  frame.add({static_cast<GlyphCode>(state.period), 0});
  frame.add({tens_or_blank(state.home_score), 0});
  frame.add({units_digit(state.home_score), 0});
  frame.add({tens_or_blank(state.guest_score), 0});
  frame.add({units_digit(state.guest_score), 0});
  frame.add({state.home_fouls, 0});
  frame.add({state.guest_fouls, 0});
  return frame;
}

Frame time_of_day_frame(const WallTime& wall_time) {
  Frame frame;
  frame.add({glyph_blank, 0});
  frame.add({units_digit(wall_time.minute), 0});
  frame.add({tens_digit(wall_time.minute), 1});
  frame.add({units_digit(wall_time.hour), 0});
  frame.add({tens_or_blank(wall_time.hour), 0});
  for (uint8_t slot = 0; slot < trailing_blank_slots; ++slot) frame.add({glyph_blank, 0});
  return frame;
}

}  // namespace

ClockReading countup_clock_reading(const CountupState& state) {
  return state.clock_mode != 0 ? ClockReading::time_of_day : ClockReading::minutes_seconds;
}

Frame compose_countup_frame(const CountupState& state, const CountupEdition& edition, bool blink) {
  return countup_clock_reading(state) == ClockReading::time_of_day
             ? time_of_day_frame(state.wall_time)
             : match_frame(state, edition, blink);
}

void count_horn_slot(CountupState& state, const CountupEdition& edition) {
  if (edition.horn_slot == HornSlotKind::none) return;
  if (drives_horn_line(edition)) state.horn_line = horn_line_after_horn_slot(state);
  if (horn_sounding(state)) state.horn_ticks = static_cast<uint8_t>(state.horn_ticks - 1);
}

}  // namespace sb
