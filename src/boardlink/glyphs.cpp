#include "boardlink/glyphs.h"

namespace sb {
namespace {

struct SignalRow {
  GlyphCode code;
  uint8_t segments;
};

// The countdown signal slot: no signal, horn (d and f), attack expiry (d).
constexpr SignalRow signal_rows[] = {
    {signal_none, 0x00}, {signal_horn, 0xA0}, {signal_attack, 0x20}};

uint8_t table_segments(const LineProperties& properties, GlyphCode code) {
  if (code <= glyph_blank) return glyph_table[code];
  if (properties.has_signal_glyphs) {
    for (const SignalRow& row : signal_rows) {
      if (row.code == code) return row.segments;
    }
  }
  return code;
}

}  // namespace

uint8_t segment_byte(const LineProperties& properties, GlyphCode code, uint8_t dot) {
  uint8_t segments = table_segments(properties, code);
  if (dot == 1) segments = static_cast<uint8_t>(segments + decimal_point_bit);
  return segments;
}

}  // namespace sb
