#pragma once
// The countdown commands as the operator gives them: from the key loop, which takes the tick lock
// for each command's tests and stores, or from a push button inside the tick, which holds the
// lock already. Beeps and key waits never happen under the lock.

#include <cstdint>

#include "console/key_dispatch.h"
#include "countdown/countdown_program.h"

namespace sb {

enum class CommandContext : uint8_t { key_loop, inside_tick };

// Performs a command that needs no dialog: StartStop, NextPeriod and the store commands.
void perform_countdown_command(CountdownProgram& program, Command command,
                               CommandContext context);

// The key loop's handlers: the entry dialogs and the clock-mode rule, then every other command
// through perform_countdown_command.
class CountdownKeyCommands final : public CommandTarget {
 public:
  CountdownKeyCommands(CountdownProgram& program, uint8_t& last_key)
      : program_(program), last_key_(last_key) {}
  void perform(Command command) override;

 private:
  CountdownProgram& program_;
  uint8_t& last_key_;
};

}  // namespace sb
