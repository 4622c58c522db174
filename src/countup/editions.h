/*
 * Everything in which the count-up programs differ is data here, so one tick, one frame composer
 * and one start-value routine serve them all by branching on a record's fields. The tick reads the
 * keypad placement, the frame composer the horn slot and aux line, and the setup code the line
 * timing, layout, keys and start limit. The settings of a record must agree with each other and
 * with its record_fields list: an edition whose horn slot is none, for instance, lists no
 * horn_ticks field.
 */
#pragma once
// The three count-up editions as constant records.

#include "countup/countup_edition.h"
#include "countup/record_layout.h"

namespace sb {

// Keys each edition adds to the shared bindings.
inline constexpr KeyBinding countup_horn_keys[] = {{key_enter, Command::SoundHorn},
                                                   {key_h, Command::ToggleLimit}};
// The union of the other two lists, since this edition has both a horn to sound and an enable flag
// to toggle.
inline constexpr KeyBinding countup_horn_enable_keys[] = {{key_enter, Command::SoundHorn},
                                                          {key_h, Command::ToggleLimit},
                                                          {key_k, Command::ToggleHornEnable}};
// Enter adds nothing here, because this edition has no horn slot and its horn times are 0.
inline constexpr KeyBinding countup_11_keys[] = {{key_h, Command::ToggleLimit},
                                                 {key_k, Command::ToggleHornEnable}};

inline constexpr const char* countup_limit_label = " Hatar";

// The keypad is scanned after the frame, so a key's effect reaches the board one tick later. At
// about 18.2 ticks per second, 100 ticks last about 5.5 s and 20 about 1.1 s.
inline constexpr CountupEdition countup_console_edition{
    .name = "countup-console",
    .layout = {.banner_version = "2.0", .limit_label = countup_limit_label},
    .lines = {.settle_passes = 3,
              .relatch_low_after_frame = false,
              .has_signal_glyphs = false},
    .aux_line = AuxLineSource::constant_high,
    .keypad = KeypadPlacement::after_frame,
    .horn_slot = HornSlotKind::always_lit,
    .limit_horn_ticks = 100,
    .sound_horn_ticks = 20,
    .start_limit_minutes = 30,
    .has_horn_enabled = false,
    .uses_control_port = false,
    .key_bindings = edition_bindings(countup_horn_keys, {}),
    .record_fields = countup_fields::countup_console_fields,
};

// The keypad is scanned before the slots are composed, so a key shows in the same tick's frame.
// Both horn times are 40 ticks, about 2.2 s.
inline constexpr CountupEdition countup_horn_console_edition{
    .name = "countup-horn-console",
    .layout = {.banner_version = "2.2", .limit_label = countup_limit_label},
    .lines = {.settle_passes = 3,
              .relatch_low_after_frame = false,
              .has_signal_glyphs = false},
    .aux_line = AuxLineSource::horn_line,
    .keypad = KeypadPlacement::before_frame,
    .horn_slot = HornSlotKind::lit_while_enabled,
    .limit_horn_ticks = 40,
    .sound_horn_ticks = 40,
    .start_limit_minutes = 20,
    .has_horn_enabled = true,
    .uses_control_port = true,
    .key_bindings = edition_bindings(countup_horn_enable_keys, {}),
    .record_fields = countup_fields::countup_horn_console_fields,
};

// The 11-position board takes the same glyph coding and dots as the others.
inline constexpr CountupEdition countup_11_console_edition{
    .name = "countup-11-console",
    .layout = {.banner_version = "2.2", .limit_label = countup_limit_label},
    .lines = {.settle_passes = 51,
              .relatch_low_after_frame = true,
              .has_signal_glyphs = false},
    .aux_line = AuxLineSource::absent,
    .keypad = KeypadPlacement::none,
    .horn_slot = HornSlotKind::none,
    .limit_horn_ticks = 0,
    .sound_horn_ticks = 0,
    .start_limit_minutes = 20,
    .has_horn_enabled = true,
    .uses_control_port = false,
    .key_bindings = edition_bindings(countup_11_keys, {}),
    .record_fields = countup_fields::countup_11_console_fields,
};

}  // namespace sb
