#include "web/web_documents.h"

#include <algorithm>
#include <span>

#include "board/board_layout.h"
#include "board/face_text.h"
#include "board/segments.h"
#include "web/json_text.h"

namespace sb::web {
namespace {

std::span<const uint8_t> displayed_of(const ProgramFacts& facts, const TickSnapshot& snapshot) {
  const std::size_t count = std::min<std::size_t>(facts.positions, snapshot.displayed.size());
  return std::span<const uint8_t>(snapshot.displayed.data(), count);
}

// The letters of the lit segments, "abcdefg" order, "." last for the point.
std::string lit_segments(uint8_t segments) {
  std::string lit;
  for (char letter : std::string_view("abcdefg.")) {
    if ((segments & board_wiring::segments_mask(std::string_view(&letter, 1))) != 0) lit += letter;
  }
  return lit;
}

// "program", "version", "latched_frames", "ended", "displayed", "shows" and "lit", without braces.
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
    out += '}';
  }
  out += ']';
}

}  // namespace

std::string board_document(const ProgramFacts& facts, const TickSnapshot& snapshot) {
  std::string out = "{";
  append_board_state(out, facts, snapshot);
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
    const bool known = i < snapshot.field_count && i < snapshot.fields.size();
    out += known ? std::to_string(snapshot.fields[i]) : "null";
  }
  out += "},\"save_problem\":";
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
  std::string out = "id: " + std::to_string(snapshot.version) + "\ndata: {";
  append_board_state(out, facts, snapshot);
  out += "}\n\n";
  return out;
}

}  // namespace sb::web
