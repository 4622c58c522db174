#pragma once
// The countdown edition's match record: a game clock counting down from 20:00 per period (5:00
// in the extra period), an attack clock of 30 seconds, the period, points and team fouls of both
// sides, and the two signal counters behind the board's signal slot.

#include <cstdint>
#include <span>

#include "console/score_rules.h"
#include "runtime/platform.h"
#include "runtime/record_fields.h"

namespace sb {

struct CountdownState {
  uint16_t played_minutes = 0;  // time played in the current period, for the console
  uint16_t played_seconds = 0;
  int16_t minutes = 0;  // game clock, remaining
  int16_t seconds = 0;
  int16_t hundredths = 0;      // 100 at start, 99 after a new period, 0 after its end
  int16_t attack_seconds = 0;  // attack clock, remaining
  int16_t attack_hundredths = 0;
  int16_t period = 0;  // 1, 2, or 3 for the extra period
  uint8_t home_score = 0;
  uint8_t guest_score = 0;
  uint8_t home_fouls = 0;
  uint8_t guest_fouls = 0;
  uint8_t signal_code = 0;          // GlyphCode of the signal slot, chosen anew every tick
  int16_t end_signal_ticks = 0;     // ticks left of the horn signal
  int16_t attack_signal_ticks = 0;  // ticks left of the attack-expiry signal
  uint8_t running = 0;              // game clock running, 0 or 1
  uint8_t attack_running = 0;
  uint8_t clock_mode = 0;          // the board shows the time of day
  WallTime wall_time;              // as read at the start of the current tick
  int16_t elapsed_hundredths = 0;  // since the previous tick, 0..99
  int16_t prev_hundredths = 0;     // wall-clock hundredths seen by the previous tick
};

inline constexpr int16_t full_period_minutes = 20;
inline constexpr int16_t extra_period_minutes = 5;
inline constexpr int16_t extra_period = 3;
inline constexpr int16_t full_attack_seconds = 30;
// The hundredths of a clock set at program start, and after a new period or an attack reset.
inline constexpr int16_t start_hundredths = 100;
inline constexpr int16_t reset_hundredths = 99;
inline constexpr uint8_t signal_code_start = 99;
inline constexpr int16_t signal_length_ticks = 20;
inline constexpr ScoreLimits countdown_score_limits{.max_score = 199, .max_fouls = 8};

// Every field to its start value: 20:00 with 100 hundredths, attack clock 30 s with 100, period
// 1, signal code 99, everything else 0.
void store_countdown_start_values(CountdownState& state);

// The record's fields by name, in their order, with the ranges they hold in use.
std::span<const RecordField> countdown_record_fields();

// Minutes of a period: 20, or 5 in the extra period.
constexpr int16_t period_length_minutes(int16_t period) {
  return period >= extra_period ? extra_period_minutes : full_period_minutes;
}

}  // namespace sb
