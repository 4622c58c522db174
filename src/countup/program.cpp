/*
 * Fits a Countup record set and a constant edition into the table of plain functions that the
 * program frame calls. Each function gets the record set back from the context pointer, as a
 * function pointer can carry no captured state. Binding stores no match values; those come when
 * store_start_values is called.
 */
#include "countup/program.h"

#include "console/key_dispatch.h"
#include "console/screen_mask.h"
#include "countup/commands.h"
#include "countup/tick.h"

namespace sb {
namespace {

Countup& self(void* context) { return *static_cast<Countup*>(context); }

// Gives an address and not a value, so that the link follows each later change of horn_line
// without being bound again.
const uint8_t* aux_line_of(Countup& countup, AuxLineSource source) {
  switch (source) {
    case AuxLineSource::constant_high:
      return &aux_line_high;
    case AuxLineSource::horn_line:
      return &countup.state.horn_line;
    case AuxLineSource::absent:
      break;
  }
  return &aux_line_absent;
}

void draw_console(void* context) {
  Countup& countup = self(context);
  draw_console_mask(*countup.platform, countup.edition->layout);
  write_date_line(*countup.platform);
}

// The commands and the dispatcher share the caller's last_key by reference, so a key read by
// either is the one the key loop tests next.
void dispatch(void* context, uint8_t& last_key) {
  Countup& countup = self(context);
  CountupKeyCommands commands(countup, last_key);
  dispatch_key(*countup.platform, countup.edition->key_bindings, commands, last_key);
}

}  // namespace

void store_countup_start_values(CountupState& state, const CountupEdition& edition) {
  // Clears the whole record first, so nothing from an earlier match survives in a field not named
  // below.
  state = CountupState{};
  state.period = 1;
  state.limit_minutes = edition.start_limit_minutes;
  state.hundredths = hundredths_start_value;
  if (edition.has_horn_enabled) state.horn_enabled = 1;
}

ProgramDefinition countup_program(Countup& countup, const CountupEdition& edition,
                                  Platform& platform) {
  countup.edition = &edition;
  countup.platform = &platform;
  // The link keeps addresses inside the edition and possibly inside countup.state. Copying countup
  // elsewhere would leave the copy's link pointing at the first record.
  countup.link =
      BoardLink{&platform, &edition.lines, aux_line_of(countup, edition.aux_line), LineState{}};
  ProgramDefinition program;
  program.properties = FrameProperties{
      .has_console = true, .uses_control_port = edition.uses_control_port, .data_exit_value = 0};
  program.context = &countup;
  program.draw_console = &draw_console;
  program.reset_lines = [](void* context) { reset_lines(self(context).link); };
  program.store_start_values = [](void* context) {
    Countup& countup_records = self(context);
    store_countup_start_values(countup_records.state, *countup_records.edition);
  };
  program.tick = [](void* context) { countup_tick(self(context)); };
  program.dispatch_key = &dispatch;
  return program;
}

}  // namespace sb
