#include "web/web_documents.h"

#include <algorithm>
#include <span>

#include "board/board_layout.h"
#include "board/face_text.h"
#include "board/segments.h"
#include "support/json_text.h"

namespace sb::web {
namespace {

// The smaller of the two counts guards against reading past the snapshot's array. The result
// points into the snapshot and must not outlive it.
std::span<const uint8_t> displayed_of(const ProgramFacts& facts, const TickSnapshot& snapshot) {
  const std::size_t count = std::min<std::size_t>(facts.positions, snapshot.displayed.size());
  return std::span<const uint8_t>(snapshot.displayed.data(), count);
}

// The letters of the lit segments, "abcdefg" order, "." last for the point.
std::string lit_segments(uint8_t segments) {
  std::string lit;
  for (char letter : std::string_view("abcdefg.")) {
    // Looks up one letter at a time and tests its bit, so a byte with the bits of "a" and "." set
    // gives "a.", whatever their places in the byte.
    if ((segments & board_wiring::segments_mask(std::string_view(&letter, 1))) != 0) lit += letter;
  }
  return lit;
}

// The value of a field of the snapshot by its name: its number, or null before the first tick.
void append_field_value(std::string& out, const TickSnapshot& snapshot, std::size_t index) {
  // field_count bounds the values that are filled in and fields.size() the storage itself; an
  // index must be within both.
  const bool known = index < snapshot.field_count && index < snapshot.fields.size();
  out += known ? std::to_string(snapshot.fields[index]) : "null";
}

// "page_fields":{...}: those of the page's fields that the program's record has.
void append_page_fields(std::string& out, const ProgramFacts& facts, const TickSnapshot& snapshot) {
  out += ",\"page_fields\":{";
  // A flag rather than i != 0, since fields are skipped: if the only match were at index 3,
  // testing the index would put a comma right after the brace.
  bool first = true;
  for (std::size_t i = 0; i < facts.field_names.size(); ++i) {
    const std::string_view name = facts.field_names[i];
    if (std::find(std::begin(page_fields), std::end(page_fields), name) == std::end(page_fields)) {
      continue;
    }
    if (!first) out += ',';
    first = false;
    append_json_string(out, name);
    out += ':';
    // i is the place in the whole record, not among the fields written, because the snapshot's
    // values are stored in record order.
    append_field_value(out, snapshot, i);
  }
  out += '}';
}

void append_name_or_null(std::string& out, const std::string& name) {
  if (name.empty()) {
    out += "null";
  } else {
    append_json_string(out, name);
  }
}

// ,"teams":{"home":...,"guest":...}
void append_teams(std::string& out, const TeamNames& teams) {
  out += ",\"teams\":{\"home\":";
  append_name_or_null(out, teams.home);
  out += ",\"guest\":";
  append_name_or_null(out, teams.guest);
  out += '}';
}

// ,"clock_shows":...: what the clock's two pairs of digits mean, null where they are no clock.
void append_clock_shows(std::string& out, ClockReading reading) {
  out += ",\"clock_shows\":";
  switch (reading) {
    case ClockReading::minutes_seconds: out += "\"minutes_seconds\""; return;
    case ClockReading::seconds_hundredths: out += "\"seconds_hundredths\""; return;
    case ClockReading::time_of_day: out += "\"time_of_day\""; return;
    case ClockReading::none: break;
  }
  out += "null";
}

// "program", "version", "latched_frames", "ended", "displayed", "shows", "lit", what the clock
// shows and the page's fields, without braces.
void append_board_state(std::string& out, const ProgramFacts& facts, const TickSnapshot& snapshot) {
  out += "\"program\":";
  append_json_string(out, facts.program);
  out += ",\"positions\":" + std::to_string(facts.positions);
  out += ",\"version\":" + std::to_string(snapshot.version);
  out += ",\"latched_frames\":" + std::to_string(snapshot.latched_frames);
  out += snapshot.ended ? ",\"ended\":true" : ",\"ended\":false";
  const std::span<const uint8_t> displayed = displayed_of(facts, snapshot);
  out += ",\"displayed\":";
  append_json_numbers(out, displayed);
  out += ",\"shows\":[";
  for (std::size_t i = 0; i < displayed.size(); ++i) {
    if (i != 0) out += ',';
    append_json_string(out, describe_segments(displayed[i]));
  }
  out += "],\"lit\":[";
  for (std::size_t i = 0; i < displayed.size(); ++i) {
    if (i != 0) out += ',';
    append_json_string(out, lit_segments(displayed[i]));
  }
  out += ']';
  append_clock_shows(out, snapshot.clock);
  append_page_fields(out, facts, snapshot);
}

void append_layout(std::string& out, uint8_t positions) {
  out += "\"layout\":[";
  bool first = true;
  for (const PositionGroup& group : board_layout(positions)) {
    if (!first) out += ',';
    first = false;
    out += "{\"name\":";
    append_json_string(out, group.name);
    out += ",\"label\":";
    append_json_string(out, group.label);
    out += ",\"row\":" + std::to_string(group.row);
    out += ",\"positions\":";
    append_json_numbers(out, group.positions);
    // Written only when true, so a reader must take a missing "lamp" as false.
    if (group.lamp) out += ",\"lamp\":true";
    out += '}';
  }
  out += ']';
}

}  // namespace

std::string board_document(const ProgramFacts& facts, const TickSnapshot& snapshot) {
  std::string out = "{";
  append_board_state(out, facts, snapshot);
  append_teams(out, facts.teams);
  // append_layout writes no comma of its own, unlike append_teams just before it.
  out += ',';
  append_layout(out, facts.positions);
  out += "}\n";
  return out;
}

std::string match_document(const ProgramFacts& facts, const TickSnapshot& snapshot) {
  std::string out = "{\"program\":";
  append_json_string(out, facts.program);
  out += ",\"version\":" + std::to_string(snapshot.version);
  out += snapshot.ended ? ",\"ended\":true" : ",\"ended\":false";
  out += ",\"fields\":{";
  for (std::size_t i = 0; i < facts.field_names.size(); ++i) {
    if (i != 0) out += ',';
    append_json_string(out, facts.field_names[i]);
    out += ':';
    append_field_value(out, snapshot, i);
  }
  out += '}';
  append_clock_shows(out, snapshot.clock);
  append_teams(out, facts.teams);
  out += ",\"save_problem\":";
  const std::string save_problem = facts.save_problem ? facts.save_problem() : std::string();
  if (save_problem.empty()) {
    out += "null";
  } else {
    append_json_string(out, save_problem);
  }
  out += "}\n";
  return out;
}

std::string frame_event(const ProgramFacts& facts, const TickSnapshot& snapshot) {
  // The blank line ends the event, and the data must stay on one line because a newline would end
  // the field. The version as id lets a client notice missing frames: 7 followed by 9 means that 8
  // was lost.
  std::string out = "id: " + std::to_string(snapshot.version) + "\ndata: {";
  append_board_state(out, facts, snapshot);
  out += "}\n\n";
  return out;
}

}  // namespace sb::web
