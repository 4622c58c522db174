#pragma once
// The port lines that one program has, as data. Every program shares the same line mechanism; it
// differs only in these properties.

#include <cstdint>

namespace sb {

// Where the data port's auxiliary line (bit 3) comes from.
enum class AuxLineSource : uint8_t {
  absent,         // no auxiliary line: 0
  constant_high,  // always 8
  horn_line,      // the match record's horn line, which the tick turns with its horn slot
};

struct LineProperties {
  uint8_t settle_passes = 3;             // passes of the counted settle loop
  bool relatch_low_after_frame = false;  // end_frame lowers the latch again after raising it
  bool has_signal_glyphs = false;        // the glyph table holds the signal rows 100, 101, 103
  AuxLineSource aux_line = AuxLineSource::absent;
};

inline constexpr uint8_t aux_line_high = 8;
inline constexpr uint8_t aux_line_low = 0;

// The auxiliary line before the first tick: 8 where it is constant high; 0 where it is absent,
// and where it is the horn line, whose start value is 0.
constexpr uint8_t start_aux_line(const LineProperties& properties) {
  return properties.aux_line == AuxLineSource::constant_high ? aux_line_high : aux_line_low;
}

}  // namespace sb
