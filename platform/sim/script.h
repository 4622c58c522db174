#pragma once
// The simulator's event script: one event a line. A line is read into one ScriptEvent at a time;
// the simulator reads the whole script once to check it before anything runs.

#include <cstddef>
#include <cstdint>

#include "runtime/platform.h"
#include "text_io.h"

namespace sb {

// The longest line a script may have; the bytes of one key line always fit the key queue.
inline constexpr size_t max_script_line = 1024;
// The most status bytes one status line gives: the reads of one tick (a keypad scan reads 8).
inline constexpr size_t max_status_reads = 16;
// The longest field name a field line gives.
inline constexpr size_t max_field_name = 24;

enum class EventKind : uint8_t {
  date,
  time,
  tick,
  ticks,
  key,
  buttons,
  status,
  keypad,
  dump_board,
  dump_screen,
  dump_attrs,
  dump_state,
  undo_on,
  field,
};

struct ScriptEvent {
  EventKind kind = EventKind::tick;
  CalendarDate date;                      // date
  WallTime time;                          // time; tick when sets_time
  bool sets_time = false;                 // tick
  bool placed = false;                    // tick, status: run while the main context runs
  uint32_t after = 0;                     // when placed: the main context's platform calls
  uint32_t count = 0;                     // ticks
  uint32_t step = 0;                      // ticks: hundredths per tick
  uint8_t keys[max_script_line]{};        // key
  uint16_t key_count = 0;                 // key
  uint8_t value = 0;                      // buttons, status (its first byte), keypad
  uint8_t reads[max_status_reads]{};      // status: the bytes of the reads of each tick
  uint8_t read_count = 0;                 // status
  char field_name[max_field_name + 1]{};  // field
  int32_t field_value = 0;                // field
};

// Why a line is refused.
enum class ScriptErrorKind : uint8_t {
  none,
  too_long,
  date,
  time,         // for the event named in `name`: time or tick
  placed_tick,  // tick ... after N
  ticks,
  no_keys,
  unknown_key,  // the key in `token`
  number,       // the event named in `name` takes one number 0..max
  status_reads,
  undo,
  field,
  dump,
  unknown_event,  // the event named in `name`
};

struct ScriptError {
  ScriptErrorKind kind = ScriptErrorKind::none;
  Text name;
  Text token;
  uint32_t max = 0;
};

enum class LineKind : uint8_t { event, nothing, malformed };

// Reads one line of the script (without its '\\n'; a '\\r' before it is dropped): an event, a blank
// or comment line (# first), or a malformed line, with the reason in error.
LineKind parse_script_line(Text line, ScriptEvent& event, ScriptError& error);

// The reason a line is refused, in words.
void write_script_error(TextWriter& out, const ScriptError& error);

// The list of events, for --help.
extern const char* const script_event_summary;

}  // namespace sb
