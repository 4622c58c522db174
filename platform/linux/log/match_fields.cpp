#include "log/match_fields.h"

#include <cstdio>
#include <string_view>

#include "countdown/countdown_field_names.h"
#include "countup/countup_field_names.h"

namespace sb {
namespace {

int find(std::span<const RecordField> fields, std::string_view name) {
  for (std::size_t i = 0; i < fields.size() && i < snapshot_max_fields; ++i) {
    if (name == fields[i].name) return static_cast<int>(i);
  }
  return -1;
}

bool moves_every_tick(std::string_view name) {
  constexpr const char* per_tick[] = {
      field_name::hundredths,          field_name::prev_hundredths,  field_name::attack_hundredths,
      field_name::elapsed_hundredths,  field_name::keypad_prev,      field_name::signal_code,
      field_name::wall_time.hour,      field_name::wall_time.minute, field_name::wall_time.second,
      field_name::wall_time.hundredths};
  for (const char* field : per_tick) {
    if (name == field) return true;
  }
  return false;
}

}  // namespace

MatchFields match_fields_of(std::span<const RecordField> fields) {
  MatchFields found;
  found.home_score = find(fields, field_name::home_score);
  found.guest_score = find(fields, field_name::guest_score);
  found.home_fouls = find(fields, field_name::home_fouls);
  found.guest_fouls = find(fields, field_name::guest_fouls);
  found.running = find(fields, field_name::running);
  found.period = find(fields, field_name::period);
  found.minutes = find(fields, field_name::minutes);
  found.seconds = find(fields, field_name::seconds);
  found.hundredths = find(fields, field_name::hundredths);
  found.played_minutes = find(fields, field_name::played_minutes);
  found.played_seconds = find(fields, field_name::played_seconds);
  found.attack_seconds = find(fields, field_name::attack_seconds);
  found.attack_hundredths = find(fields, field_name::attack_hundredths);
  found.attack_running = find(fields, field_name::attack_running);
  found.limit_minutes = find(fields, field_name::limit_minutes);
  for (const auto& [name, signal] :
       {std::pair{field_name::horn_ticks, "horn"}, std::pair{field_name::end_signal_ticks, "horn"},
        std::pair{field_name::attack_signal_ticks, "attack"}}) {
    if (const int field = find(fields, name); field >= 0) found.horns.push_back({field, signal});
  }
  if (found.home_score >= 0) found.score_modulo = fields[found.home_score].max + 1;
  if (found.home_fouls >= 0) found.foul_modulo = fields[found.home_fouls].max + 1;
  found.clock_counts_down = found.played_minutes >= 0;
  for (std::size_t i = 0; i < fields.size() && i < snapshot_max_fields; ++i) {
    found.per_tick.push_back(moves_every_tick(fields[i].name));
  }
  return found;
}

int32_t field_value(const TickSnapshot& snapshot, int field) {
  if (field < 0 || field >= snapshot.field_count) return 0;
  return snapshot.fields[static_cast<std::size_t>(field)];
}

bool match_changed(const MatchFields& fields, const TickSnapshot& before,
                   const TickSnapshot& after) {
  if (before.field_count != after.field_count) return true;
  for (std::size_t i = 0; i < after.field_count; ++i) {
    const bool per_tick = i < fields.per_tick.size() && fields.per_tick[i];
    if (!per_tick && before.fields[i] != after.fields[i]) return true;
  }
  return false;
}

int32_t played_seconds(const MatchFields& fields, const TickSnapshot& snapshot) {
  if (fields.clock_counts_down) {
    return field_value(snapshot, fields.played_minutes) * 60 +
           field_value(snapshot, fields.played_seconds);
  }
  return field_value(snapshot, fields.minutes) * 60 + field_value(snapshot, fields.seconds);
}

std::string clock_text(const MatchFields& fields, const TickSnapshot& snapshot) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d",
                static_cast<int>(field_value(snapshot, fields.minutes)),
                static_cast<int>(field_value(snapshot, fields.seconds)));
  return text;
}

}  // namespace sb
