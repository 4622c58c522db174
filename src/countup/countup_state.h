#pragma once
// The count-up match record: one instance for the program's life, written by the tick and by the
// keyboard commands. Every field is one byte or one 16-bit word, stored whole.

#include <array>
#include <cstdint>
#include <span>

#include "console/score_rules.h"
#include "runtime/platform.h"
#include "runtime/record_fields.h"

namespace sb {

struct CountupEdition;

struct CountupState {
  uint8_t keypad_prev = 0;    // keypad byte of the previous scan
  int16_t minutes = 0;        // elapsed minutes of the period
  int16_t seconds = 0;        // 0..59
  int16_t period = 0;         // 1 or 2
  int16_t limit_minutes = 0;  // 20 or 30
  uint8_t home_score = 0;     // 0..99
  uint8_t guest_score = 0;
  uint8_t home_fouls = 0;  // 0..6
  uint8_t guest_fouls = 0;
  uint8_t horn_ticks = 0;       // ticks on which the horn still sounds
  uint8_t horn_line = 0;        // 8 or 0: the auxiliary line of the horn edition
  uint8_t running = 0;          // 0 or 1
  uint8_t clock_mode = 0;       // 1: the board shows the time of day
  uint8_t horn_enabled = 0;     // 1 or 0
  WallTime wall_time;           // read at the start of the current tick
  int16_t hundredths = 0;       // elapsed hundredths not yet counted as a second
  int16_t prev_hundredths = 0;  // wall-clock hundredths seen at the previous tick
};

inline constexpr int16_t hundredths_start_value = 100;
inline constexpr ScoreLimits countup_score_limits{.max_score = 99, .max_fouls = 6};

// The start values: 0:00 of half 1, the edition's limit, the accumulator at 100, the horn enabled
// where the edition has the switch; every other field 0.
void store_countup_start_values(CountupState& state, const CountupEdition& edition);

// Room for the fields of every edition.
inline constexpr uint8_t countup_field_count = 20;

// The fields of the record that an edition has, in the record's order: keypad_prev with a keypad,
// horn_ticks with a horn slot, horn_line where the horn line is the auxiliary line, horn_enabled
// with the horn switch. Each edition's list is a constant of its own.
struct CountupFields {
  std::array<RecordField, countup_field_count> fields{};
  uint8_t count = 0;
  constexpr std::span<const RecordField> list() const { return {fields.data(), count}; }
};

extern const CountupFields countup_console_fields;
extern const CountupFields countup_horn_console_fields;
extern const CountupFields countup_11_console_fields;

// The edition's list.
std::span<const RecordField> countup_record_fields(const CountupEdition& edition);

}  // namespace sb
