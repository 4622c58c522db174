#pragma once
// What each program's tick must send, read from the board's side: slots per frame in each display
// mode, where the keypad scan sits, a second latch step, and whether the auxiliary line is
// always high. Used by the checks to know what a correct tick looks like.

#include <cstdint>
#include <string_view>

#include "port_sequence.h"

namespace sb::fuzz {

enum class ScanPlace : uint8_t { none, before_slots, after_frame };

struct EditionShape {
  std::string_view name;
  uint8_t match_slots;
  uint8_t time_of_day_slots;
  ScanPlace scan;
  bool relatch_low;
  bool aux_always_high;

  TickShape tick(bool clock_mode) const {
    return TickShape{.slots = clock_mode ? time_of_day_slots : match_slots,
                     .scan_before_slots = scan == ScanPlace::before_slots,
                     .scan_after_frame = scan == ScanPlace::after_frame,
                     .relatch_low = relatch_low,
                     .aux_always_high = aux_always_high};
  }
};

inline constexpr EditionShape edition_shapes[] = {
    {"countdown-console", 12, 12, ScanPlace::none, false, true},
    {"countup-console", 12, 12, ScanPlace::after_frame, false, true},
    {"countup-horn-console", 12, 12, ScanPlace::before_slots, false, false},
    {"countup-11-console", 11, 12, ScanPlace::none, true, false},
    {"lamp-test", 11, 11, ScanPlace::none, false, false},
};

inline const EditionShape* find_edition_shape(std::string_view name) {
  for (const EditionShape& shape : edition_shapes) {
    if (shape.name == name) return &shape;
  }
  return nullptr;
}

}  // namespace sb::fuzz
