#pragma once
// Glyph coding: a GlyphCode and a dot flag become the eight segment bits of one position.
// Segment byte bits, 7 down to 0: f, decimal point, d, b, g, e, c, a.

#include <cstdint>

#include "boardlink/line_properties.h"

namespace sb {

using GlyphCode = uint8_t;

inline constexpr GlyphCode glyph_blank = 10;
inline constexpr GlyphCode signal_none = 100;
inline constexpr GlyphCode signal_horn = 101;
inline constexpr GlyphCode signal_attack = 103;
inline constexpr GlyphCode raw_letter_h = 0x9E;  // b c e f g: sent raw, shows H
inline constexpr uint8_t decimal_point_bit = 0x40;

struct FrameSlot {
  GlyphCode code = glyph_blank;
  uint8_t dot = 0;  // the point is lit only when this is 1
};

// Segment bytes of the digits 0..9 and of the blank, 10.
inline constexpr uint8_t glyph_table[11] = {0xB7, 0x12, 0x3D, 0x3B, 0x9A, 0xAB,
                                            0xAF, 0x13, 0xBF, 0xBB, 0x00};

// The two digits of a value below 100, each the GlyphCode of one slot.
constexpr GlyphCode units_digit(int value) { return static_cast<GlyphCode>(value % 10); }
constexpr GlyphCode tens_digit(int value) { return static_cast<GlyphCode>(value / 10); }

// The segment byte of a slot: the table row for the code where the program's table has one, the
// code itself otherwise, with the decimal point added when dot is 1.
uint8_t segment_byte(const LineProperties& properties, GlyphCode code, uint8_t dot);

}  // namespace sb
