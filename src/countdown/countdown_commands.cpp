#include "countdown/countdown_commands.h"

#include "console/console_commands.h"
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
      answer_start_stop(platform, !refused);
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
  CountdownState& state = program_.state;
  const ConsoleCommandFields console_fields{state.minutes, state.seconds, &state.attack_seconds,
                                            state.running, state.clock_mode};
  if (perform_console_command(*program_.platform, command, console_fields, last_key_)) return;
  perform_countdown_command(program_, command, CommandContext::key_loop);
}

}  // namespace sb
