#include "console/clock_mode_rule.h"

#include "runtime/beep.h"

namespace sb {

void clock_mode_rule(Platform& platform, const uint8_t& running, uint8_t& clock_mode) {
  bool toggled = false;
  {
    const TickExclusion exclusion(platform);
    if (running == 0) {
      clock_mode = clock_mode == 0 ? 1 : 0;
      toggled = true;
    }
  }
  if (toggled) beep(platform, long_beep_ms);
}

}  // namespace sb
