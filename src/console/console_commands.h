#pragma once
// The key commands that every console edition performs alike on the fields of its own match
// record: the two-digit entries, the "i" rule, and the beeps that answer StartStop.

#include <cstdint>

#include "console/key_dispatch.h"
#include "runtime/platform.h"

namespace sb {

// The fields of an edition's match record that these commands write.
struct ConsoleCommandFields {
  int16_t& minutes;
  int16_t& seconds;
  int16_t* attack_seconds;  // null in an edition without an attack clock
  const uint8_t& running;
  uint8_t& clock_mode;
};

// In the key loop: EnterMinutes, EnterSeconds, EnterAttack (where the edition has the field) and
// ToggleClockMode by the "i" rule. Returns false, and does nothing, for every other command.
bool perform_console_command(Platform& platform, Command command,
                             const ConsoleCommandFields& fields, uint8_t& last_key);

// The beeps of StartStop, from the key loop or inside the tick: a refused start gets the long beep
// first; every StartStop ends with the short one.
void answer_start_stop(Platform& platform, bool accepted);

}  // namespace sb
