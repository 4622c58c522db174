#pragma once
// The port lines that one program has, as data. Every program shares the same line mechanism; it
// differs only in these properties and in where its auxiliary line comes from.

#include <cstdint>

namespace sb {

struct LineProperties {
  uint8_t settle_passes = 3;             // passes of the counted settle loop
  bool relatch_low_after_frame = false;  // end_frame lowers the latch again after raising it
  bool has_signal_glyphs = false;        // the glyph table holds the signal rows 100, 101, 103
};

// Values of the auxiliary line (data bit 3) for the programs where it is a constant.
inline constexpr uint8_t aux_line_high = 8;
inline constexpr uint8_t aux_line_absent = 0;

}  // namespace sb
