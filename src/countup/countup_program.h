#pragma once
// A count-up edition's static records and the steps that the program frame runs on them.

#include <cstdint>

#include "boardlink/port_lines.h"
#include "console/key_dispatch.h"
#include "countup/countup_edition.h"
#include "countup/countup_state.h"
#include "runtime/platform.h"
#include "runtime/program.h"
#include "runtime/tick_lock.h"

namespace sb {

class CountupProgram final : public ConsoleProgram {
 public:
  // Binds the records to the edition and the platform; they must outlive the run.
  void bind(const CountupEdition& bound_edition, Platform& bound_platform);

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
  // the keypad inside the tick.
  void perform(Command command, CommandContext context);

  const CountupEdition* edition = nullptr;
  Platform* platform = nullptr;
  CountupState state;
  BoardLink link;
};

}  // namespace sb
