/*
 * Flips clock_mode under the tick lock while running is 0, any nonzero mode becoming 0, and sounds
 * the beep after the locked section.
 */
#include "console/clock_mode_rule.h"

#include "runtime/beep.h"
#include "runtime/tick_lock.h"

namespace sb {

void clock_mode_rule(Platform& platform, const uint8_t& running, uint8_t& clock_mode) {
  const bool toggled = store_under_tick_lock(platform, CommandContext::key_loop, [&] {
    if (running != 0) return false;
    clock_mode = clock_mode == 0 ? 1 : 0;
    return true;
  });
  if (toggled) beep(platform, long_beep_ms);
}

}  // namespace sb
