#pragma once
// The undo a host offers the operator: a journal of what the last keyboard commands changed in
// the match record, and taking the newest of them back. The host tells the journal when the main
// context takes and releases the tick lock; the fields that changed in between are one command's
// stores, since nothing else writes the record while the main context holds the lock. Both hosts
// use it, the Linux host for its --undo and the simulator to replay one, so it needs nothing but
// the record's field table: no heap, no operating system.
//
// What taking back puts into each field the command changed:
// - the points, the fouls and the period: the command's change undone, counted round their range
//   as the commands count, so that what changed them since (a keypad point) stays;
// - the game clock and the attack clock, each as one count of hundredths: the value before the
//   command plus what the clock has run since, so that a running clock keeps running through the
//   undo; a count-up clock at most to its limit, a countdown clock not below zero;
// - a start or a stop: the running flags back; a start taken back also takes back the time the
//   clock ran since, a stop taken back adds the time the clock stood since (the wall clock's
//   hundredths between the ticks before the two);
// - every other field (the limit, the time-of-day display, the horn switch): its value before.
// The horn counters are not journaled: a horn that has sounded cannot be taken back, and a
// command that only sounds the horn leaves nothing to take back.

#include <cstdint>

#include "runtime/record_fields.h"

namespace sb {

// Commands kept, the newest first; an older one is forgotten when a new one comes.
inline constexpr uint8_t journal_depth = 16;
// Fields of a record the journal follows; the records of the programs have 24 at most.
inline constexpr uint8_t journal_max_fields = 32;

// One command's change: the record before and after it, and which fields it changed.
struct JournalEntry {
  int16_t before[journal_max_fields] = {};
  int16_t after[journal_max_fields] = {};
  uint32_t changed = 0;  // bit i: field i

  bool changes(int field) const { return field >= 0 && (changed >> field & 1u) != 0; }
};

struct UndoResult {
  bool taken = false;            // false: there was nothing to take back, and nothing changed
  JournalEntry undone;           // the command taken back
  uint32_t restored_fields = 0;  // bit i: field i was given a value
  int16_t restored[journal_max_fields] = {};  // the values given

  bool restores(int field) const { return field >= 0 && (restored_fields >> field & 1u) != 0; }
};

class CommandJournal {
 public:
  explicit CommandJournal(RecordView record);

  // Main context, right after it took the tick lock.
  void section_begins();
  // Main context, before it releases the tick lock: what changed since section_begins is one
  // command's change.
  void section_ends();
  // Main context, under the tick lock (not between section_begins and section_ends): takes back
  // the newest command kept.
  UndoResult take_back();
  const RecordView& record() const { return record_; }

  // Commands kept.
  uint8_t size() const { return count_; }

 private:
  // Where the fields the undo treats by their meaning sit in the record; -1 where it has none.
  struct Roles {
    int minutes = -1;
    int seconds = -1;
    int hundredths = -1;
    int attack_seconds = -1;
    int attack_hundredths = -1;
    int running = -1;
    int attack_running = -1;
    int limit_minutes = -1;
    int wall_time[4] = {-1, -1, -1, -1};  // hour, minute, second, hundredths
    uint32_t counters = 0;                // the points, the fouls, the period
    uint32_t horns = 0;                   // never journaled
    bool clock_counts_down = false;       // the record keeps the played time beside it
  };

  static Roles roles_of(RecordView record);
  uint8_t field_count() const;
  int16_t current(int field) const;
  void store(int field, int32_t value, UndoResult& result) const;
  int32_t wall_hundredths_of(const int16_t* values) const;
  void restore_game_clock(const JournalEntry& entry, UndoResult& result) const;
  void restore_attack_clock(const JournalEntry& entry, UndoResult& result) const;

  RecordView record_;
  Roles roles_;
  int16_t section_before_[journal_max_fields] = {};
  JournalEntry entries_[journal_depth];
  uint8_t newest_ = 0;  // the index after the newest entry
  uint8_t count_ = 0;
};

}  // namespace sb
