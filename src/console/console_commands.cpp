/*
 * Routes the commands that work on the plain console fields to the dialog or rule that performs
 * them, and hands undo to the platform. The result says whether the command was one of these, not
 * whether a value changed.
 */
#include "console/console_commands.h"

#include "console/clock_mode_rule.h"
#include "console/two_digit_entry.h"

namespace sb {

bool perform_console_command(Platform& platform, Command command,
                             const ConsoleCommandFields& fields, uint8_t& last_key) {
  switch (command) {
    case Command::EnterMinutes:
      // The dialog's own result is dropped, so the command counts as performed even when the keys
      // ended before a value was stored.
      read_two_digits(platform, EntryVariant::minutes, fields.minutes, last_key);
      return true;
    case Command::EnterSeconds:
      read_two_digits(platform, EntryVariant::seconds, fields.seconds, last_key);
      return true;
    case Command::EnterAttack:
      // Tested before the dereference below; a null field makes the command count as not
      // performed.
      if (fields.attack_seconds == nullptr) return false;
      read_two_digits(platform, EntryVariant::attack, *fields.attack_seconds, last_key);
      return true;
    case Command::ToggleClockMode:
      clock_mode_rule(platform, fields.running, fields.clock_mode);
      return true;
    case Command::Undo: platform.take_back_last_command(); return true;
    default: return false;
  }
}

}  // namespace sb
