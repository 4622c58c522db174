#include "countdown/countdown_state.h"

#include "countdown/countdown_field_names.h"

namespace sb {
namespace {

// Spares each row the record type; it is undefined after the table so the short name doesn't leak
// further.
#define SB_FIELD(path, min, max) SB_RECORD_FIELD(CountdownState, path, min, max)

constexpr RecordField fields[] = {
    SB_FIELD(played_minutes, 0, 20),
    SB_FIELD(played_seconds, 0, 59),
    SB_FIELD(minutes, 0, 30),
    SB_FIELD(seconds, 0, 59),
    SB_FIELD(hundredths, 0, 100),
    SB_FIELD(attack_seconds, 0, 39),
    SB_FIELD(attack_hundredths, 0, 100),
    SB_FIELD(period, 1, 3),
    SB_FIELD(home_score, 0, 199),
    SB_FIELD(guest_score, 0, 199),
    SB_FIELD(home_fouls, 0, 8),
    SB_FIELD(guest_fouls, 0, 8),
    SB_FIELD(signal_code, 99, 103),
    SB_FIELD(end_signal_ticks, 0, 20),
    SB_FIELD(attack_signal_ticks, 0, 20),
    SB_FIELD(running, 0, 1),
    SB_FIELD(attack_running, 0, 1),
    SB_FIELD(clock_mode, 0, 1),
    SB_FIELD(wall_time.hour, 0, 23),
    SB_FIELD(wall_time.minute, 0, 59),
    SB_FIELD(wall_time.second, 0, 59),
    SB_FIELD(wall_time.hundredths, 0, 99),
    SB_FIELD(elapsed_hundredths, 0, 99),
    SB_FIELD(prev_hundredths, 0, 99),
};

#undef SB_FIELD

}  // namespace

void store_countdown_start_values(CountdownState& state) {
  // Clears the whole record first, so a second start also drops old points, signal counters and
  // clock_mode; the assignments below must follow it.
  state = CountdownState{};
  state.minutes = full_period_minutes;
  state.hundredths = start_hundredths;
  state.attack_seconds = full_attack_seconds;
  state.attack_hundredths = start_hundredths;
  state.period = 1;
  state.signal_code = signal_code_start;
}

std::span<const RecordField> countdown_record_fields() { return fields; }

}  // namespace sb
