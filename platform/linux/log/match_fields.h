#pragma once
// Where the fields the feed reads sit in a program's snapshot, found by name in the program's
// field list, so that one reading serves the countdown and the count-up kinds alike. A field a
// program does not keep has no place (-1).

#include <span>
#include <string>
#include <vector>

#include "runtime/record_fields.h"
#include "support/tick_snapshot.h"

namespace sb {

struct HornCounter {
  int field = -1;
  const char* signal;  // the event's name for it: "horn", "attack"
};

struct MatchFields {
  int home_score = -1;
  int guest_score = -1;
  int home_fouls = -1;
  int guest_fouls = -1;
  int running = -1;
  int period = -1;
  int minutes = -1;  // the clock as the board shows it: remaining (countdown) or elapsed
  int seconds = -1;
  int hundredths = -1;
  int played_minutes = -1;  // the countdown kind keeps the played time beside the remaining
  int played_seconds = -1;
  int attack_seconds = -1;
  int attack_hundredths = -1;
  int attack_running = -1;
  int limit_minutes = -1;
  std::vector<HornCounter> horns;
  int32_t score_modulo = 1;  // a score wraps around at this value (its largest + 1)
  int32_t foul_modulo = 1;
  bool clock_counts_down = false;
  // Fields that move on every tick by themselves (the wall clock, the hundredths): a change of
  // these alone is no change of the match for the state message.
  std::vector<bool> per_tick;

  bool keeps_match() const { return home_score >= 0 && guest_score >= 0 && period >= 0; }
};

MatchFields match_fields_of(std::span<const RecordField> fields);

// A field's value in the snapshot; 0 for a field the program does not keep.
int32_t field_value(const TickSnapshot& snapshot, int field);

// Whether a field that counts in the match (not only a per-tick one) differs between the two.
bool match_changed(const MatchFields& fields, const TickSnapshot& before,
                   const TickSnapshot& after);

// Seconds played in the current period, and the clock as the board shows it, "MM:SS".
int32_t played_seconds(const MatchFields& fields, const TickSnapshot& snapshot);
std::string clock_text(const MatchFields& fields, const TickSnapshot& snapshot);

}  // namespace sb
