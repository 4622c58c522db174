#pragma once
// countdown-console: its static records and the steps that the program frame runs on them.

#include <cstdint>

#include "boardlink/port_lines.h"
#include "console/key_dispatch.h"
#include "countdown/countdown_edition.h"
#include "countdown/countdown_state.h"
#include "runtime/platform.h"
#include "runtime/program.h"
#include "runtime/tick_lock.h"

namespace sb {

class CountdownProgram final : public ConsoleProgram {
 public:
  // Binds the records to a platform; they must outlive the run.
  void bind(Platform& bound_platform);

  FrameProperties properties() const override { return edition->frame; }
  void draw_console() override;
  void reset_lines() override;
  void store_start_values() override;
  void tick() override;
  void dispatch_key(uint8_t& last_key) override;
  RecordView match_record() override;

  // Performs a command read in the key loop: an entry dialog or the "i" rule, or perform's.
  void perform_key_command(Command command, uint8_t& last_key);

  // Performs a command that needs no dialog, with its lock and beeps: from the key loop, or from
  // a push button inside the tick.
  void perform(Command command, CommandContext context);

  const CountdownEdition* edition = &countdown_console_edition;
  Platform* platform = nullptr;
  CountdownState state;
  BoardLink link;
};

}  // namespace sb
