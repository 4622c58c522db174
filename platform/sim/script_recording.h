#pragma once
// A run of a real program written as a simulator script: a host records every input that reached
// the program (the date and the wall clock each read returned, every key byte, every status-port
// byte, each tick and where the main context was when it came) in the order it came, and this
// turns them into the script lines that make scoreboard-sim replay the run exactly. It allocates
// nothing and writes through a TextWriter, so that any host can write its record with it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/platform.h"
#include "runtime/record_fields.h"
#include "script.h"
#include "text_io.h"

namespace sb {

enum class InputKind : uint8_t {
  date,        // a date read
  wall_clock,  // a wall-clock read
  status,      // a status-port read
  key,         // a key byte the main context read
  tick,        // a tick began
  field,       // a field of the match record as the program started with it (a resumed match)
};

// One input, small enough for a ring that the tick fills: what it is and its value.
struct RecordedInput {
  InputKind kind = InputKind::key;
  // tick: the main context waited for a key; date: the weekday; wall_clock, status: the read
  // was made inside a tick.
  uint8_t flag = 0;
  uint8_t bytes[2] = {0, 0};  // key, status: the byte; date: month, day; field: its index
  // tick: the main context's platform calls since it last read a key; wall_clock: hundredths
  // of the day; date: the year; field: the value.
  uint32_t value = 0;
};

RecordedInput tick_input(bool main_waits_for_key, uint32_t calls_since_key);
RecordedInput wall_clock_input(WallTime time, bool in_tick);
RecordedInput date_input(CalendarDate date);
RecordedInput status_input(uint8_t status, bool in_tick);
RecordedInput key_input(uint8_t key);
RecordedInput field_input(uint8_t field, int32_t value);

class ScriptRecording {
 public:
  // fields: the program's match record, for the names of field lines.
  ScriptRecording(TextWriter& out, std::span<const RecordField> fields);

  void add(const RecordedInput& input);
  // Inputs were lost between the last one added and the next (the host's ring was full): said
  // in a comment; the replay is not exact from here on.
  void lost(uint64_t inputs);
  // No more inputs: the last tick and the last keys are written.
  void finish();

  uint64_t ticks() const { return ticks_; }
  uint64_t keys() const { return keys_; }
  // False once an input could not be written as the run had it.
  bool exact() const { return exact_; }

 private:
  void write_tick();
  void write_keys();
  // A status line for the reads, unless they are the ones in force; placed where a placed tick
  // needs it (placed_after >= 0).
  void write_status_in_force(const uint8_t* reads, size_t count, int64_t placed_after = -1);

  TextWriter& out_;
  std::span<const RecordField> fields_;
  // The tick under way: its place, its clock read and its status reads.
  bool tick_open_ = false;
  bool tick_waiting_ = false;
  uint32_t tick_calls_ = 0;
  bool tick_has_time_ = false;
  uint32_t tick_time_ = 0;
  uint8_t tick_reads_[max_status_reads] = {};
  size_t tick_read_count_ = 0;
  // What the last status line gave each tick (none yet: the board answers).
  uint8_t status_in_force_[max_status_reads] = {};
  size_t status_in_force_count_ = 0;
  // Keys read one after the other with nothing between, written as one line.
  uint8_t keys_waiting_[128] = {};
  size_t key_count_ = 0;
  uint64_t ticks_ = 0;
  uint64_t keys_ = 0;
  bool exact_ = true;
};

}  // namespace sb
