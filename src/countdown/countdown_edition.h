#pragma once
// The fixed properties of countdown-console, as one constant record.

#include "boardlink/line_properties.h"
#include "console/key_dispatch.h"
#include "console/screen_mask.h"
#include "runtime/program.h"

namespace sb {

struct CountdownEdition {
  const char* name;
  ConsoleLayout layout;
  LineProperties lines;
  FrameProperties frame;
  KeyBindings keys;
};

// The keys this edition adds to the shared ones.
inline constexpr KeyBinding countdown_plain_keys[] = {
    {enter_key.character, Command::SoundHorn},
    {key_t, Command::EnterAttack},
};
inline constexpr KeyBinding countdown_extended_keys[] = {
    {left_arrow_key.scan_code, Command::ResumeAttack},
    {right_arrow_key.scan_code, Command::ResetAttack},
};

// Designated initializers must follow the declaration order of the members, so a new member takes
// the same place in both.
inline constexpr CountdownEdition countdown_console_edition{
    .name = "countdown-console",
    .layout = {.banner_version = "1.2", .limit_label = "Tamadas"},
    .lines = {.settle_passes = 3,
              .relatch_low_after_frame = false,
              .has_signal_glyphs = true,
              .aux_line = AuxLineSource::constant_high},
    .frame = {.uses_control_port = false, .data_exit_value = 0},
    .keys = edition_bindings(countdown_plain_keys, countdown_extended_keys),
};

}  // namespace sb
