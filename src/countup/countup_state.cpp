#include "countup/countup_state.h"

#include <cstdint>

#include "countup/countup_edition.h"
#include "countup/countup_field_names.h"

namespace sb {
namespace {

// Which editions have a field.
enum class Presence : uint8_t {
  every_edition,
  with_keypad,
  with_horn_slot,
  with_horn_line,
  with_horn_switch
};

struct FieldRow {
  RecordField field;
  Presence presence;
};

#define SB_FIELD(path, min, max, presence) \
  FieldRow { SB_RECORD_FIELD(CountupState, path, min, max), Presence::presence }

constexpr FieldRow field_rows[] = {
    SB_FIELD(keypad_prev, 0, 255, with_keypad),
    SB_FIELD(minutes, 0, INT16_MAX, every_edition),
    SB_FIELD(seconds, 0, 59, every_edition),
    SB_FIELD(period, 1, 2, every_edition),
    SB_FIELD(limit_minutes, 20, 30, every_edition),
    SB_FIELD(home_score, 0, 99, every_edition),
    SB_FIELD(guest_score, 0, 99, every_edition),
    SB_FIELD(home_fouls, 0, 6, every_edition),
    SB_FIELD(guest_fouls, 0, 6, every_edition),
    SB_FIELD(horn_ticks, 0, 100, with_horn_slot),
    SB_FIELD(horn_line, 0, 8, with_horn_line),
    SB_FIELD(running, 0, 1, every_edition),
    SB_FIELD(clock_mode, 0, 1, every_edition),
    SB_FIELD(horn_enabled, 0, 1, with_horn_switch),
    SB_FIELD(wall_time.hour, 0, 23, every_edition),
    SB_FIELD(wall_time.minute, 0, 59, every_edition),
    SB_FIELD(wall_time.second, 0, 59, every_edition),
    SB_FIELD(wall_time.hundredths, 0, 99, every_edition),
    SB_FIELD(hundredths, 0, 100, every_edition),
    SB_FIELD(prev_hundredths, 0, 99, every_edition),
};

#undef SB_FIELD

static_assert(std::size(field_rows) == countup_field_count);

constexpr bool has(const CountupEdition& edition, Presence presence) {
  switch (presence) {
    case Presence::every_edition: return true;
    case Presence::with_keypad: return edition.keypad != KeypadPlacement::none;
    case Presence::with_horn_slot: return edition.horn_slot != HornSlotKind::none;
    case Presence::with_horn_line: return edition.lines.aux_line == AuxLineSource::horn_line;
    case Presence::with_horn_switch: return edition.has_horn_enabled;
  }
  return false;
}

constexpr CountupFields fields_of(const CountupEdition& edition) {
  CountupFields fields;
  for (const FieldRow& row : field_rows) {
    if (has(edition, row.presence)) fields.fields[fields.count++] = row.field;
  }
  return fields;
}

}  // namespace

constinit const CountupFields countup_console_fields = fields_of(countup_console_edition);
constinit const CountupFields countup_horn_console_fields = fields_of(countup_horn_console_edition);
constinit const CountupFields countup_11_console_fields = fields_of(countup_11_console_edition);

void store_countup_start_values(CountupState& state, const CountupEdition& edition) {
  state = CountupState{};
  state.period = 1;
  state.limit_minutes = edition.start_limit_minutes;
  state.hundredths = hundredths_start_value;
  if (edition.has_horn_enabled) state.horn_enabled = 1;
}

std::span<const RecordField> countup_record_fields(const CountupEdition& edition) {
  return edition.record_fields->list();
}

}  // namespace sb
