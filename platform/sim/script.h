#pragma once
// The simulator's event script: one event a line, read into a list before anything runs.

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "runtime/platform.h"

namespace sb {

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
};

struct ScriptEvent {
  EventKind kind = EventKind::tick;
  int line = 0;
  CalendarDate date;          // date
  WallTime time;              // time; tick when sets_time
  bool sets_time = false;     // tick
  uint32_t count = 0;         // ticks
  uint32_t step = 0;          // ticks: hundredths per tick
  std::vector<uint8_t> keys;  // key
  uint8_t value = 0;          // buttons, status, keypad
};

struct ParsedScript {
  std::vector<ScriptEvent> events;
  std::string error;  // empty when every line was understood
};

ParsedScript parse_script(std::istream& script);

// The one-line list of events, for --help.
extern const char* const script_event_summary;

}  // namespace sb
