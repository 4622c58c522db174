#include "command_journal.h"

#include "countdown/countdown_field_names.h"
#include "countup/countup_field_names.h"

namespace sb {
namespace {

constexpr int32_t hundredths_per_second = 100;
constexpr int32_t hundredths_per_minute = 60 * hundredths_per_second;
constexpr int32_t hundredths_per_hour = 60 * hundredths_per_minute;
constexpr int32_t hundredths_per_day = 24 * hundredths_per_hour;

// The loop stops at the first difference or at the end of left, so the last comparison holds only
// when both names end together; "period" does not match a longer name that starts with it.
bool same_name(const char* left, const char* right) {
  while (*left != '\0' && *left == *right) {
    ++left;
    ++right;
  }
  return *left == *right;
}

// The value at a field, 0 where the record has no such field.
int32_t value_at(const int16_t* values, int field) { return field >= 0 ? values[field] : 0; }

// value moved into [min, max] by whole turns of the range, as a counter that wraps.
int32_t wrapped(int32_t value, int32_t min, int32_t max) {
  const int32_t range = max - min + 1;
  // An empty range would make the remainder below divide by zero, so the value is returned as it
  // is.
  if (range <= 0) return value;
  int32_t offset = (value - min) % range;
  // The remainder of a negative number is negative in C++. For -1 in 0 to 99 the offset is -1,
  // then 99, and the result is 99.
  if (offset < 0) offset += range;
  return min + offset;
}

}  // namespace

CommandJournal::CommandJournal(RecordView record) : record_(record), roles_(roles_of(record)) {}

CommandJournal::Roles CommandJournal::roles_of(RecordView record) {
  Roles roles;
  const char* const counter_names[] = {field_name::home_score, field_name::guest_score,
                                       field_name::home_fouls, field_name::guest_fouls,
                                       field_name::period};
  const char* const horn_names[] = {field_name::horn_ticks, field_name::end_signal_ticks,
                                    field_name::attack_signal_ticks};
  struct Named {
    const char* name;
    int* place;
  };
  const Named named[] = {{field_name::minutes, &roles.minutes},
                         {field_name::seconds, &roles.seconds},
                         {field_name::hundredths, &roles.hundredths},
                         {field_name::attack_seconds, &roles.attack_seconds},
                         {field_name::attack_hundredths, &roles.attack_hundredths},
                         {field_name::running, &roles.running},
                         {field_name::attack_running, &roles.attack_running},
                         {field_name::limit_minutes, &roles.limit_minutes}};
  const size_t count =
      record.fields.size() < journal_max_fields ? record.fields.size() : journal_max_fields;
  for (size_t index = 0; index < count; ++index) {
    const char* name = record.fields[index].name;
    const int field = static_cast<int>(index);
    const uint32_t bit = 1u << index;
    for (const Named& role : named) {
      if (same_name(name, role.name)) *role.place = field;
    }
    for (int part = 0; part < 4; ++part) {
      if (same_name(name, field_name::wall_time_fields[part])) roles.wall_time[part] = field;
    }
    for (const char* counter : counter_names) {
      if (same_name(name, counter)) roles.counters |= bit;
    }
    for (const char* horn : horn_names) {
      if (same_name(name, horn)) roles.horns |= bit;
    }
    if (same_name(name, field_name::played_minutes)) roles.clock_counts_down = true;
  }
  return roles;
}

uint8_t CommandJournal::field_count() const {
  return static_cast<uint8_t>(record_.fields.size() < journal_max_fields ? record_.fields.size()
                                                                         : journal_max_fields);
}

int16_t CommandJournal::current(int field) const {
  return static_cast<int16_t>(
      read_field(record_.record, record_.fields[static_cast<size_t>(field)]));
}

void CommandJournal::store(int field, int32_t value, UndoResult& result) const {
  // Callers may pass a role the record lacks; it is skipped here.
  if (field < 0) return;
  const RecordField& description = record_.fields[static_cast<size_t>(field)];
  if (value < description.min) value = description.min;
  if (value > description.max) value = description.max;
  write_field(record_.record, description, value);
  // The value is noted after clamping, so the result tells what the record really holds.
  result.restored[field] = static_cast<int16_t>(value);
  result.restored_fields |= 1u << field;
}

void CommandJournal::section_begins() {
  if (record_.record == nullptr) return;
  for (uint8_t field = 0; field < field_count(); ++field) section_before_[field] = current(field);
}

void CommandJournal::section_ends() {
  if (record_.record == nullptr) return;
  JournalEntry entry;
  for (uint8_t field = 0; field < field_count(); ++field) {
    entry.before[field] = section_before_[field];
    entry.after[field] = current(field);
    if (entry.before[field] != entry.after[field]) entry.changed |= 1u << field;
  }
  // Horn counters are dropped before the test for an empty change, so a command that touched
  // nothing else takes no place in the ring.
  entry.changed &= ~roles_.horns;
  if (entry.changed == 0) return;
  entries_[newest_] = entry;
  // newest_ is the next slot to write and goes from 15 back to 0. Once 16 entries are held, the
  // write above has replaced the oldest and count_ stays at 16.
  newest_ = static_cast<uint8_t>((newest_ + 1) % journal_depth);
  if (count_ < journal_depth) ++count_;
}

int32_t CommandJournal::wall_hundredths_of(const int16_t* values) const {
  const int32_t scale[4] = {hundredths_per_hour, hundredths_per_minute, hundredths_per_second, 1};
  int32_t total = 0;
  for (int part = 0; part < 4; ++part)
    total += value_at(values, roles_.wall_time[part]) * scale[part];
  return total;
}

// Works on the clock as one count of hundredths and splits it into fields at the end. Three cases
// give the new count: a changed clock, a stop taken back, and a start taken back. It runs even
// when only the running flag changed, so it may write clock fields that the entry does not mark.
void CommandJournal::restore_game_clock(const JournalEntry& entry, UndoResult& result) const {
  const int fields[3] = {roles_.minutes, roles_.seconds, roles_.hundredths};
  const int32_t scale[3] = {hundredths_per_minute, hundredths_per_second, 1};
  const bool start_or_stop = entry.changes(roles_.running);
  bool clock_changed = false;
  for (const int field : fields) clock_changed = clock_changed || entry.changes(field);
  if (!start_or_stop && !clock_changed) return;

  int16_t now[journal_max_fields] = {};
  for (uint8_t field = 0; field < field_count(); ++field) now[field] = current(field);
  const auto total = [&](const int16_t* values) {
    int32_t sum = 0;
    for (int part = 0; part < 3; ++part) sum += value_at(values, fields[part]) * scale[part];
    return sum;
  };
  const int32_t before = total(entry.before);
  int32_t clock = before;
  if (!start_or_stop) {
    // What the clock has run since the command stays run.
    clock = before + total(now) - total(entry.after);
  } else if (entry.after[roles_.running] == 0) {
    // A stop taken back: the clock runs on from where it would be had it not stood.
    int32_t stood = wall_hundredths_of(now) - wall_hundredths_of(entry.before);
    // The wall clock passed midnight: from 23:59:50 to 0:00:05 the difference is -8638500, and
    // adding a day gives 1500, or 15 s. This holds for gaps shorter than a day.
    if (stood < 0) stood += hundredths_per_day;
    clock = roles_.clock_counts_down ? before - stood : before + stood;
  }
  // A start taken back: the clock back where the start found it.
  if (clock < 0) clock = 0;
  if (!roles_.clock_counts_down && roles_.limit_minutes >= 0) {
    const int32_t limit = value_at(now, roles_.limit_minutes) * hundredths_per_minute;
    // Only a clock that was below the limit before the command is held to it; one already at or
    // beyond the limit is not pulled back.
    if (before < limit && clock > limit) clock = limit;
  }
  if (clock == before) {
    // Exactly as before, start values such as 100 hundredths included.
    for (const int field : fields) {
      // The stored parts are copied without splitting the count again: 9 min, 59 s and 100
      // hundredths would otherwise come back as 10:00.00.
      if (field >= 0) store(field, entry.before[field], result);
    }
    return;
  }
  if (roles_.minutes >= 0) {
    const int32_t most =
        record_.fields[static_cast<size_t>(roles_.minutes)].max * hundredths_per_minute +
        hundredths_per_minute - 1;
    // The cap applies to the whole count, because store clamps each field alone: with at most 99
    // minutes, 100:00.00 would become 99:00.00 and not 99:59.99.
    if (clock > most) clock = most;
  }
  store(roles_.minutes, clock / hundredths_per_minute, result);
  store(roles_.seconds, clock / hundredths_per_second % 60, result);
  store(roles_.hundredths, clock % hundredths_per_second, result);
}

// Follows the same three cases as the game clock, but without minutes or a limit; the seconds
// field holds the whole seconds, and store clamps them to its range.
void CommandJournal::restore_attack_clock(const JournalEntry& entry, UndoResult& result) const {
  if (roles_.attack_seconds < 0 || roles_.attack_hundredths < 0) return;
  const bool started_or_stopped = entry.changes(roles_.attack_running);
  const bool clock_changed =
      entry.changes(roles_.attack_seconds) || entry.changes(roles_.attack_hundredths);
  if (!started_or_stopped && !clock_changed) return;
  const auto total = [](int32_t seconds, int32_t hundredths) {
    return seconds * hundredths_per_second + hundredths;
  };
  const int32_t before =
      total(entry.before[roles_.attack_seconds], entry.before[roles_.attack_hundredths]);
  int32_t clock = before;
  if (!started_or_stopped) {
    clock = before + total(current(roles_.attack_seconds), current(roles_.attack_hundredths)) -
            total(entry.after[roles_.attack_seconds], entry.after[roles_.attack_hundredths]);
  } else if (entry.after[roles_.attack_running] == 0) {
    int16_t now[journal_max_fields] = {};
    for (uint8_t field = 0; field < field_count(); ++field) now[field] = current(field);
    int32_t stood = wall_hundredths_of(now) - wall_hundredths_of(entry.before);
    if (stood < 0) stood += hundredths_per_day;
    clock = before - stood;  // the attack clock counts down
  }
  if (clock < 0) clock = 0;
  if (clock == before) {
    store(roles_.attack_seconds, entry.before[roles_.attack_seconds], result);
    store(roles_.attack_hundredths, entry.before[roles_.attack_hundredths], result);
    return;
  }
  store(roles_.attack_seconds, clock / hundredths_per_second, result);
  store(roles_.attack_hundredths, clock % hundredths_per_second, result);
}

UndoResult CommandJournal::take_back() {
  UndoResult result;
  if (count_ == 0 || record_.record == nullptr) return result;
  // Steps back to the slot written last; adding the depth first keeps the index from going below
  // 0, so 0 becomes 15.
  newest_ = static_cast<uint8_t>((newest_ + journal_depth - 1) % journal_depth);
  --count_;
  // The slot keeps its content until a later section_ends writes it, so the reference stays valid
  // throughout this call.
  const JournalEntry& entry = entries_[newest_];
  result.taken = true;
  result.undone = entry;
  // The clocks first: a start or a stop taken back reads the clock as it runs now.
  restore_game_clock(entry, result);
  restore_attack_clock(entry, result);
  const int clock_fields[] = {roles_.minutes, roles_.seconds, roles_.hundredths,
                              roles_.attack_seconds, roles_.attack_hundredths};
  for (uint8_t field = 0; field < field_count(); ++field) {
    if (!entry.changes(field)) continue;
    bool clock_field = false;
    for (const int clock : clock_fields) clock_field = clock_field || clock == field;
    // Clock fields were settled above; storing their old values here would discard the time that
    // has run since.
    if (clock_field) continue;
    const RecordField& description = record_.fields[field];
    if ((roles_.counters >> field & 1u) != 0) {
      // The command's change undone, round the counter's range; later changes stay.
      const int32_t change = entry.after[field] - entry.before[field];
      // With a range of 0 to 99, a command took 98 to 1 and a later point made it 2: the change is
      // -97, and 2 + 97 gives 99, the old score plus that point.
      store(field, wrapped(current(field) - change, description.min, description.max), result);
    } else {
      // The running flags take this path, so a start or stop is reversed here, after the clock
      // code has read the record.
      store(field, entry.before[field], result);
    }
  }
  return result;
}

}  // namespace sb
