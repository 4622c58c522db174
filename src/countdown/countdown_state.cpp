#include "countdown/countdown_state.h"

#include <cstddef>

namespace sb {
namespace {

#define SB_FIELD(path, width, min, max) \
  RecordField { #path, FieldWidth::width, offsetof(CountdownState, path), min, max }

constexpr RecordField fields[] = {
    SB_FIELD(played_minutes, u16, 0, 20),
    SB_FIELD(played_seconds, u16, 0, 59),
    SB_FIELD(minutes, i16, 0, 30),
    SB_FIELD(seconds, i16, 0, 59),
    SB_FIELD(hundredths, i16, 0, 100),
    SB_FIELD(attack_seconds, i16, 0, 39),
    SB_FIELD(attack_hundredths, i16, 0, 100),
    SB_FIELD(period, i16, 1, 3),
    SB_FIELD(home_score, u8, 0, 199),
    SB_FIELD(guest_score, u8, 0, 199),
    SB_FIELD(home_fouls, u8, 0, 8),
    SB_FIELD(guest_fouls, u8, 0, 8),
    SB_FIELD(signal_code, u8, 99, 103),
    SB_FIELD(end_signal_ticks, i16, 0, 20),
    SB_FIELD(attack_signal_ticks, i16, 0, 20),
    SB_FIELD(running, u8, 0, 1),
    SB_FIELD(attack_running, u8, 0, 1),
    SB_FIELD(clock_mode, u8, 0, 1),
    SB_FIELD(wall_time.hour, u16, 0, 23),
    SB_FIELD(wall_time.minute, u16, 0, 59),
    SB_FIELD(wall_time.second, u16, 0, 59),
    SB_FIELD(wall_time.hundredths, u16, 0, 99),
    SB_FIELD(elapsed_hundredths, i16, 0, 99),
    SB_FIELD(prev_hundredths, i16, 0, 99),
};

#undef SB_FIELD

}  // namespace

void store_countdown_start_values(CountdownState& state) {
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
