#pragma once
// The commands every console edition performs alike: the two-digit entries and the "i" rule on
// the fields of its own match record, and the answer the operator hears to every other command,
// whose tests and stores each kind makes on its own record.

#include <cstdint>

#include "console/key_dispatch.h"
#include "runtime/beep.h"
#include "runtime/platform.h"
#include "runtime/tick_lock.h"

namespace sb {

// The fields of an edition's match record that the entries and the "i" rule write.
struct ConsoleCommandFields {
  int16_t& minutes;
  int16_t& seconds;
  int16_t* attack_seconds;  // null in an edition without an attack clock
  const uint8_t& running;
  uint8_t& clock_mode;
};

// In the key loop: EnterMinutes, EnterSeconds, EnterAttack (where the edition has the field),
// ToggleClockMode by the "i" rule, and Undo, which is the host's to perform. Returns false, and
// does nothing, for every other command.
bool perform_console_command(Platform& platform, Command command,
                             const ConsoleCommandFields& fields, uint8_t& last_key);

// What the operator hears after a command's tests and stores, as the kind's command decides it.
enum class CommandAnswer : uint8_t {
  silent,              // nothing: a store, or a command refused without a sound
  short_beep,          // taken: StartStop, ToggleLimit
  refused_start,       // StartStop refused: the long beep, then the short one
  beep_before_change,  // NextPeriod taken: the short beep, then the change in a store of its own
};

// Performs one command on a kind's record: apply() makes its tests and stores and returns the
// answer, whole against the tick; after the beep of beep_before_change, change() makes the rest.
// From the key loop the tick lock is held around each of the two; inside the tick the tick holds
// it. The beeps sound outside the lock.
template <typename Apply, typename Change>
void perform_command(Platform& platform, CommandContext context, Apply apply, Change change) {
  const CommandAnswer answer = store_under_tick_lock(platform, context, apply);
  switch (answer) {
    case CommandAnswer::silent: return;
    case CommandAnswer::refused_start:
      beep(platform, long_beep_ms);
      beep(platform, short_beep_ms);
      return;
    case CommandAnswer::short_beep: beep(platform, short_beep_ms); return;
    case CommandAnswer::beep_before_change:
      beep(platform, short_beep_ms);
      store_under_tick_lock(platform, context, change);
      return;
  }
}

// StartStop's answer: taken or refused.
constexpr CommandAnswer start_stop_answer(bool taken) {
  return taken ? CommandAnswer::short_beep : CommandAnswer::refused_start;
}

}  // namespace sb
