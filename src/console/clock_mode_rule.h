#pragma once
// The "i" key: while the clock is stopped the board switches between the match and the time of
// day and the long beep sounds; while it runs nothing happens.

#include <cstdint>

#include "runtime/platform.h"

namespace sb {

// Tests running and toggles clock_mode in one section under the tick lock; beeps outside it.
void clock_mode_rule(Platform& platform, const uint8_t& running, uint8_t& clock_mode);

}  // namespace sb
