#include "countdown/countdown_commands.h"

#include "console/clock_mode_rule.h"
#include "console/two_digit_entry.h"
#include "countdown/match_commands.h"
#include "runtime/beep.h"

namespace sb {
namespace {

// The tick lock around a command's tests and stores, taken only in the key loop.
class StoreSection {
 public:
  StoreSection(Platform& platform, CommandContext context)
      : platform_(platform), locks_(context == CommandContext::key_loop) {
    if (locks_) platform_.lock_tick();
  }
  ~StoreSection() {
    if (locks_) platform_.unlock_tick();
  }
  StoreSection(const StoreSection&) = delete;
  StoreSection& operator=(const StoreSection&) = delete;

 private:
  Platform& platform_;
  bool locks_;
};

}  // namespace

void perform_countdown_command(CountdownProgram& program, Command command,
                               CommandContext context) {
  Platform& platform = *program.platform;
  switch (command) {
    case Command::StartStop: {
      bool refused = false;
      {
        const StoreSection section(platform, context);
        refused = start_stop(program.state);
      }
      if (refused) beep(platform, long_beep_ms);
      beep(platform, short_beep_ms);
      return;
    }
    case Command::NextPeriod: {
      beep(platform, short_beep_ms);
      const StoreSection section(platform, context);
      next_period(program.state);
      return;
    }
    default: {
      const StoreSection section(platform, context);
      apply_store_command(program.state, command);
      return;
    }
  }
}

void CountdownKeyCommands::perform(Command command) {
  Platform& platform = *program_.platform;
  CountdownState& state = program_.state;
  switch (command) {
    case Command::EnterMinutes:
      read_two_digits(platform, EntryVariant::minutes, state.minutes, last_key_);
      return;
    case Command::EnterSeconds:
      read_two_digits(platform, EntryVariant::seconds, state.seconds, last_key_);
      return;
    case Command::EnterAttack:
      read_two_digits(platform, EntryVariant::attack, state.attack_seconds, last_key_);
      return;
    case Command::ClockModeRule:
      clock_mode_rule(platform, state.running, state.clock_mode);
      return;
    default:
      perform_countdown_command(program_, command, CommandContext::key_loop);
      return;
  }
}

}  // namespace sb
