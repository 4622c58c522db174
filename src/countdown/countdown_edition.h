#pragma once
// The fixed properties of countdown-console, as one constant record.

#include <cstdint>

#include "boardlink/line_properties.h"
#include "console/key_dispatch.h"
#include "console/screen_mask.h"

namespace sb {

struct CountdownEdition {
  const char* name;
  ConsoleLayout layout;
  LineProperties lines;
  uint8_t aux_line;  // data bit 3, constant
  KeyBindings keys;
};

// The keys this edition adds to the shared ones.
inline constexpr KeyBinding countdown_plain_bindings[] = {
    {key_enter, Command::SoundHorn},
    {key_t, Command::EnterAttack},
};
inline constexpr KeyBinding countdown_extended_bindings[] = {
    {scan_left_arrow, Command::ResumeAttack},
    {scan_right_arrow, Command::ResetAttack},
};

inline constexpr CountdownEdition countdown_console{
    .name = "countdown-console",
    .layout = {.banner_version = "1.2", .limit_label = "Tamadas"},
    .lines = {.settle_passes = 3, .relatch_low_after_frame = false, .has_signal_glyphs = true},
    .aux_line = aux_line_high,
    .keys = edition_bindings(countdown_plain_bindings, countdown_extended_bindings),
};

}  // namespace sb
