#pragma once
// The fixed properties in which the three count-up editions differ, and the three editions as
// constant records of them. One implementation reads them.

#include <cstdint>

#include "boardlink/line_properties.h"
#include "console/key_dispatch.h"
#include "console/screen_mask.h"
#include "countup/countup_state.h"
#include "runtime/program.h"

namespace sb {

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
  FrameProperties frame;
  KeypadPlacement keypad;
  HornSlotKind horn_slot;
  uint8_t limit_horn_ticks;  // horn_ticks set when the clock reaches the limit; 0: no horn
  uint8_t sound_horn_ticks;  // horn_ticks set by SoundHorn
  int16_t start_limit_minutes;
  bool has_horn_enabled;  // horn_enabled exists and the console shows its notice
  KeyBindings keys;
  const CountupFields* record_fields;  // the fields of the record this edition has
};

inline constexpr uint8_t match_slots_with_horn = 12;

constexpr uint8_t match_frame_length(const CountupEdition& edition) {
  return edition.horn_slot == HornSlotKind::none ? match_slots_with_horn - 1
                                                 : match_slots_with_horn;
}

// Keys each edition adds to the shared bindings.
inline constexpr KeyBinding countup_horn_keys[] = {{enter_key.character, Command::SoundHorn},
                                                   {key_h, Command::ToggleLimit}};
inline constexpr KeyBinding countup_horn_enable_keys[] = {{enter_key.character, Command::SoundHorn},
                                                          {key_h, Command::ToggleLimit},
                                                          {key_k, Command::ToggleHornEnable}};
inline constexpr KeyBinding countup_11_keys[] = {{key_h, Command::ToggleLimit},
                                                 {key_k, Command::ToggleHornEnable}};

inline constexpr const char* countup_limit_label = " Hatar";

inline constexpr CountupEdition countup_console_edition{
    .name = "countup-console",
    .layout = {.banner_version = "2.0", .limit_label = countup_limit_label},
    .lines = {.settle_passes = 3,
              .relatch_low_after_frame = false,
              .has_signal_glyphs = false,
              .aux_line = AuxLineSource::constant_high},
    .frame = {.uses_control_port = false, .data_exit_value = 0},
    .keypad = KeypadPlacement::after_frame,
    .horn_slot = HornSlotKind::always_lit,
    .limit_horn_ticks = 100,
    .sound_horn_ticks = 20,
    .start_limit_minutes = 30,
    .has_horn_enabled = false,
    .keys = edition_bindings(countup_horn_keys, {}),
    .record_fields = &countup_console_fields,
};

inline constexpr CountupEdition countup_horn_console_edition{
    .name = "countup-horn-console",
    .layout = {.banner_version = "2.2", .limit_label = countup_limit_label},
    .lines = {.settle_passes = 3,
              .relatch_low_after_frame = false,
              .has_signal_glyphs = false,
              .aux_line = AuxLineSource::horn_line},
    .frame = {.uses_control_port = true, .data_exit_value = 0},
    .keypad = KeypadPlacement::before_frame,
    .horn_slot = HornSlotKind::lit_while_enabled,
    .limit_horn_ticks = 40,
    .sound_horn_ticks = 40,
    .start_limit_minutes = 20,
    .has_horn_enabled = true,
    .keys = edition_bindings(countup_horn_enable_keys, {}),
    .record_fields = &countup_horn_console_fields,
};

// The 11-position board takes the same glyph coding and dots as the others.
inline constexpr CountupEdition countup_11_console_edition{
    .name = "countup-11-console",
    .layout = {.banner_version = "2.2", .limit_label = countup_limit_label},
    .lines = {.settle_passes = 51,
              .relatch_low_after_frame = true,
              .has_signal_glyphs = false,
              .aux_line = AuxLineSource::absent},
    .frame = {.uses_control_port = false, .data_exit_value = 0},
    .keypad = KeypadPlacement::none,
    .horn_slot = HornSlotKind::none,
    .limit_horn_ticks = 0,
    .sound_horn_ticks = 0,
    .start_limit_minutes = 20,
    .has_horn_enabled = true,
    .keys = edition_bindings(countup_11_keys, {}),
    .record_fields = &countup_11_console_fields,
};

}  // namespace sb
