#include "record/undo_words.h"

#include <cstdio>
#include <string_view>

#include "countdown/countdown_field_names.h"
#include "countup/countup_field_names.h"

namespace sb {
namespace {

int find(const RecordView& record, std::string_view name) {
  for (std::size_t field = 0; field < record.fields.size() && field < journal_max_fields; ++field) {
    if (name == record.fields[field].name) return static_cast<int>(field);
  }
  return -1;
}

// The change from before to after on a counter of the field's range, the shorter way round.
int32_t counted_change(const RecordField& field, int32_t before, int32_t after) {
  const int32_t range = field.max - field.min + 1;
  int32_t change = ((after - before) % range + range) % range;
  if (change > range / 2) change -= range;
  return change;
}

std::string signed_text(int32_t value) { return (value > 0 ? "+" : "") + std::to_string(value); }

std::string clock_text(const RecordView& record, const UndoResult& result, int minutes,
                       int seconds) {
  const auto value = [&](int field) {
    return result.restores(field) ? result.restored[field]
                                  : read_field(record.record, record.fields[field]);
  };
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(value(minutes)),
                static_cast<int>(value(seconds)));
  return text;
}

}  // namespace

UndoWords describe_undo(const RecordView& record, const UndoResult& result) {
  UndoWords words;
  if (!result.taken) {
    words.notice = "undo: nothing to take back";
    return words;
  }
  const JournalEntry& entry = result.undone;
  const auto changed = [&](std::string_view name) { return entry.changes(find(record, name)); };
  MatchEvent event{"undo", {}};
  std::string what;
  if (const int running = find(record, field_name::running); entry.changes(running)) {
    const bool start = entry.after[running] != 0;
    what = start ? "the clock's start" : "the clock's stop";
    event.with("undone", start ? "clock_start" : "clock_stop");
  } else if (const int period = find(record, field_name::period); entry.changes(period)) {
    what = "the period change (period " + std::to_string(result.restored[period]) + " again)";
    event.with("undone", "period").with("from", int64_t{entry.after[period]});
  } else if (changed(field_name::home_score) || changed(field_name::guest_score)) {
    const bool home = changed(field_name::home_score);
    const int field = find(record, home ? field_name::home_score : field_name::guest_score);
    const int32_t change = counted_change(record.fields[static_cast<std::size_t>(field)],
                                          entry.before[field], entry.after[field]);
    what = std::string(home ? "home" : "guest") + " points " + signed_text(change) + " (" +
           std::to_string(result.restored[field]) + " again)";
    event.with("undone", "points")
        .with("team", home ? "home" : "guest")
        .with("change", int64_t{change});
  } else if (changed(field_name::home_fouls) || changed(field_name::guest_fouls)) {
    const bool home = changed(field_name::home_fouls);
    const int field = find(record, home ? field_name::home_fouls : field_name::guest_fouls);
    what = std::string(home ? "a home" : "a guest") + " foul (" +
           std::to_string(result.restored[field]) + " again)";
    event.with("undone", "foul").with("team", home ? "home" : "guest");
  } else if (changed(field_name::minutes) || changed(field_name::seconds) ||
             changed(field_name::hundredths)) {
    const std::string clock = clock_text(record, result, find(record, field_name::minutes),
                                         find(record, field_name::seconds));
    what = "the time entry (clock " + clock + " again)";
    event.with("undone", "time").with("which", "game");
  } else if (changed(field_name::attack_seconds) || changed(field_name::attack_hundredths) ||
             changed(field_name::attack_running)) {
    what = "the attack clock's change";
    event.with("undone", "time").with("which", "attack");
  } else if (const int limit = find(record, field_name::limit_minutes); entry.changes(limit)) {
    what = "the limit change (" + std::to_string(result.restored[limit]) + " minutes again)";
    event.with("undone", "limit");
  } else if (changed(field_name::clock_mode)) {
    what = "the time-of-day display";
    event.with("undone", "clock_mode");
  } else {
    what = "the horn switch";
    event.with("undone", "horn_switch");
  }
  words.notice = "undo: took back " + what;
  words.event = std::move(event);
  return words;
}

}  // namespace sb
