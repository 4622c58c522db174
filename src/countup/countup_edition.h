#pragma once
// The fixed properties in which the three count-up editions differ. One implementation reads
// them; each edition is one constant record of this type.

#include <cstdint>
#include <span>

#include "boardlink/line_properties.h"
#include "console/key_dispatch.h"
#include "console/screen_mask.h"
#include "runtime/record_fields.h"

namespace sb {

// Where the data port's auxiliary line comes from.
enum class AuxLineSource : uint8_t { absent, constant_high, horn_line };

// Where the keypad step sits in the tick.
enum class KeypadPlacement : uint8_t { none, before_frame, after_frame };

// What the first slot of the match frame shows while the horn sounds.
enum class HornSlotKind : uint8_t {
  none,               // no horn slot: the match frame is one slot shorter
  always_lit,         // glyph 8 with the dot
  lit_while_enabled,  // glyph 8 with the dot while horn_enabled, glyph 0 without it otherwise
};

struct CountupEdition {
  const char* name;
  ConsoleLayout layout;
  LineProperties lines;
  AuxLineSource aux_line;
  KeypadPlacement keypad;
  HornSlotKind horn_slot;
  uint8_t limit_horn_ticks;  // horn_ticks set when the clock reaches the limit; 0: no horn
  uint8_t sound_horn_ticks;  // horn_ticks set by SoundHorn
  int16_t start_limit_minutes;
  bool has_horn_enabled;   // horn_enabled exists and the console shows its notice
  bool uses_control_port;  // 0 at start, 255 at exit
  KeyBindings key_bindings;
  std::span<const RecordField> record_fields;
};

inline constexpr uint8_t match_slots_with_horn = 12;

constexpr uint8_t match_frame_length(const CountupEdition& edition) {
  return edition.horn_slot == HornSlotKind::none ? match_slots_with_horn - 1
                                                 : match_slots_with_horn;
}

}  // namespace sb
