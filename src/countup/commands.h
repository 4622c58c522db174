#pragma once
// The operator commands on the count-up match record. Keyboard commands run in the main context
// and hold the tick lock for their tests and stores only, never while a dialog waits or a beep
// sounds. Keypad commands run inside the tick, which already holds the lock.

#include <cstdint>

#include "console/key_dispatch.h"
#include "countup/countup.h"

namespace sb {

// StartStop's test and store: toggles running unless the clock stands at the limit with 0
// seconds. Returns whether it was accepted.
bool toggle_running(CountupState& state);

// NextPeriod's test: at the limit (any seconds) or at 0:00.
bool next_period_accepted(const CountupState& state);
// NextPeriod's stores: the other half, scores cleared on returning to half 1, clock and fouls
// cleared.
void change_period(CountupState& state);

// ToggleLimit: at 0:00 the limit switches between 20 and 30. Returns whether it was accepted.
bool toggle_limit(CountupState& state);

// The score and foul commands, the same rules from the keyboard and the keypad. Other commands
// are left alone.
void apply_score_command(CountupState& state, Command command);

// StartStop from the keypad, inside the tick: no lock, the beeps hold the tick.
void start_stop_in_tick(Countup& countup);

// Acts on the keypad's event byte: single-bit values 2, 128, 64, 32 and 16; nothing otherwise.
void apply_keypad_event(Countup& countup, uint8_t event);

// Performs one keyboard command of the key loop; last_key follows the reads of a dialog.
void perform_keyboard_command(Countup& countup, Command command, uint8_t& last_key);

// The key loop's handler target for one dispatch.
class CountupKeyCommands final : public CommandTarget {
 public:
  CountupKeyCommands(Countup& countup, uint8_t& last_key)
      : countup_(countup), last_key_(last_key) {}
  void perform(Command command) override { perform_keyboard_command(countup_, command, last_key_); }

 private:
  Countup& countup_;
  uint8_t& last_key_;
};

}  // namespace sb
