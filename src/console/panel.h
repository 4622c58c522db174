#pragma once
// The status panel, rewritten on every tick from a view that each edition fills from its match
// record. The fields are written in the order of the panel: the horn notice first, the running
// indicator last.

#include <cstdint>

#include "runtime/platform.h"

namespace sb {

enum class HornNotice : uint8_t { absent, shown, hidden };

struct PanelView {
  HornNotice notice = HornNotice::absent;   // (58, 22) "Rava Zirazez !!!" or 16 blanks
  int16_t clock_left = 0, clock_right = 0;  // (38, 5) and (43, 5), width 2
  bool shows_played_time = false;           // row 7 under the clock box
  uint16_t played_minutes = 0, played_seconds = 0;
  bool played_colon = false;                // " :" after the played minutes
  uint8_t home_score = 0, guest_score = 0;  // width 3
  int16_t period = 1;                       // (41, 12), width 0
  bool period_as_letter_h = false;          // "H" there instead of the number
  uint8_t home_fouls = 0, guest_fouls = 0;  // width 0
  int16_t box_value = 0;                    // (41, 16), width 2: the limit or the attack seconds
  uint8_t running = 0;                      // the running indicator in the Start and Stop boxes
};

void refresh_panel(Platform& platform, const PanelView& view);

}  // namespace sb
