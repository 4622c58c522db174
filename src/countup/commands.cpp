/*
 * Applies keyboard commands and keypad events to the count-up match record. Both paths share the
 * same rules, such as toggle_running and the score limits, but differ in locking: the keyboard
 * functions hold a TickExclusion around each access that tests or changes the match, while the
 * keypad path takes none itself. A change that can be refused reports this as a bool, from which
 * the caller decides on the beep.
 */
#include "countup/commands.h"

#include "console/console_commands.h"
#include "console/score_commands.h"
#include "runtime/beep.h"

namespace sb {
namespace {

constexpr int16_t short_limit_minutes = 20;
constexpr int16_t long_limit_minutes = 30;

bool at_zero(const CountupState& state) { return state.minutes == 0 && state.seconds == 0; }

struct KeypadAction {
  uint8_t event;
  Command command;
};

constexpr KeypadAction keypad_actions[] = {
    {2, Command::StartStop},     {128, Command::HomePlusOne}, {64, Command::HomeFoul},
    {32, Command::GuestPlusOne}, {16, Command::GuestFoul},
};

void keyboard_start_stop(Countup& countup) {
  // Declared outside the block so the result outlives the exclusion, which ends at the inner
  // brace; the answer then sounds without holding up the tick.
  bool accepted = false;
  {
    const TickExclusion exclusion(*countup.platform);
    accepted = toggle_running(countup.state);
  }
  answer_start_stop(*countup.platform, accepted);
}

void keyboard_toggle_limit(Countup& countup) {
  bool accepted = false;
  {
    const TickExclusion exclusion(*countup.platform);
    accepted = toggle_limit(countup.state);
  }
  if (accepted) beep(*countup.platform, short_beep_ms);
}

// The beep comes before the change; the change is one section of its own, decided by the test
// made before the beep.
void keyboard_next_period(Countup& countup) {
  // Ticks can run during the beep because the exclusion is released between the test and the
  // change. The test isn't repeated, so an accepted command is always carried out.
  bool accepted = false;
  {
    const TickExclusion exclusion(*countup.platform);
    accepted = next_period_accepted(countup.state);
  }
  if (!accepted) return;
  beep(*countup.platform, short_beep_ms);
  const TickExclusion exclusion(*countup.platform);
  change_period(countup.state);
}

// A store of one field made whole against the tick.
template <typename Store>
void store_under_lock(Countup& countup, Store store) {
  // Held until the function returns, so it covers the whole of store.
  const TickExclusion exclusion(*countup.platform);
  store(countup.state);
}

}  // namespace

bool toggle_running(CountupState& state) {
  // At the limit the clock can't be toggled: with a limit of 20, 20:00 is refused and 19:59 is
  // taken.
  if (state.minutes == state.limit_minutes && state.seconds == 0) return false;
  state.running = state.running == 0 ? 1 : 0;
  return true;
}

bool next_period_accepted(const CountupState& state) {
  return state.minutes == state.limit_minutes || at_zero(state);
}

void change_period(CountupState& state) {
  // Going from period 2 back to 1 also clears the points, while going from 1 to 2 keeps them. Time
  // and fouls are cleared both ways; running and the limit stay as they are.
  state.period = state.period == 1 ? 2 : 1;
  if (state.period == 1) {
    state.home_score = 0;
    state.guest_score = 0;
  }
  state.minutes = 0;
  state.seconds = 0;
  state.home_fouls = 0;
  state.guest_fouls = 0;
}

bool toggle_limit(CountupState& state) {
  // Allowed only at 0:00, so the limit can't drop from 30 to 20 when 25 minutes have already been
  // counted.
  if (!at_zero(state)) return false;
  state.limit_minutes =
      state.limit_minutes == long_limit_minutes ? short_limit_minutes : long_limit_minutes;
  return true;
}

void apply_score_command(CountupState& state, Command command) {
  // The four arguments select the shared function, not this overload again.
  apply_score_command(command,
                      ScoreFields{state.home_score, state.guest_score, state.home_fouls,
                                  state.guest_fouls},
                      ScoreLimits{countup_max_score, countup_max_fouls});
}

void start_stop_in_tick(Countup& countup) {
  answer_start_stop(*countup.platform, toggle_running(countup.state));
}

void apply_keypad_event(Countup& countup, uint8_t event) {
  for (const KeypadAction& action : keypad_actions) {
    // The event must equal a table value; 130, which is 128 and 2 together, matches no row and
    // changes nothing.
    if (action.event != event) continue;
    if (action.command == Command::StartStop) {
      start_stop_in_tick(countup);
    } else {
      apply_score_command(countup.state, action.command);
    }
    return;
  }
}

void perform_keyboard_command(Countup& countup, Command command, uint8_t& last_key) {
  CountupState& state = countup.state;
  // The null pointer stands where the countdown program passes its attack seconds.
  const ConsoleCommandFields console_fields{state.minutes, state.seconds, nullptr, state.running,
                                            state.clock_mode};
  if (perform_console_command(*countup.platform, command, console_fields, last_key)) return;
  switch (command) {
    case Command::StartStop: keyboard_start_stop(countup); return;
    case Command::ToggleLimit: keyboard_toggle_limit(countup); return;
    case Command::NextPeriod: keyboard_next_period(countup); return;
    case Command::SoundHorn: {
      // Read before the exclusion and captured by value, so the locked section is a single store.
      const uint8_t ticks = countup.edition->sound_horn_ticks;
      store_under_lock(countup, [ticks](CountupState& record) { record.horn_ticks = ticks; });
      return;
    }
    case Command::ToggleHornEnable:
      store_under_lock(countup, [](CountupState& record) {
        record.horn_enabled = record.horn_enabled == 1 ? 0 : 1;
      });
      return;
    default:  // the score and foul commands; the others have no meaning here
      store_under_lock(countup,
                       [command](CountupState& record) { apply_score_command(record, command); });
      return;
  }
}

}  // namespace sb
