/*
 * Blocks its caller between switching the speaker on and off.
 */
#include "runtime/beep.h"

namespace sb {

void beep(Platform& platform, uint16_t milliseconds) {
  platform.speaker_on(beep_frequency_hz);
  platform.wait_milliseconds(milliseconds);
  platform.speaker_off();
}

}  // namespace sb
