#pragma once
// The documents the web view serves, made from one tick snapshot: the board (segment bytes and
// what each position shows), the match record's fields, and the event that carries one frame.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "countdown/countdown_field_names.h"
#include "support/tick_snapshot.h"

namespace sb::web {

// The teams' names for the audience, as the host options gave them; empty where none was given.
// They go to the page and /match.json only, never to the board or the console.
struct TeamNames {
  std::string home;
  std::string guest;
};

// The match record's fields that the page shows though the board has no position for them: the
// countdown's attack clock. Each document carries those of them the program's record has.
inline constexpr std::string_view page_fields[] = {field_name::attack_seconds};

// What stays fixed while a program runs.
struct ProgramFacts {
  std::string program;                   // the program's name, "countup-console"
  uint8_t positions = 0;                 // board positions, 12 or 11
  std::vector<std::string> field_names;  // the match record's fields, in snapshot order
  // Why the match is not being saved to its match file, asked for each /match.json; empty (or
  // no function) while it is saved or kept in no file.
  std::function<std::string()> save_problem = nullptr;
  TeamNames teams = {};
};

// /board.json: the program, the layout of its positions, the teams' names, and the board as last
// latched with what its clock shows ("clock_shows": "minutes_seconds", "seconds_hundredths",
// "time_of_day", or null for positions that are no clock) and the page's fields.
std::string board_document(const ProgramFacts& facts, const TickSnapshot& snapshot);

// /match.json: the match record's fields by name, null for each field until the first tick,
// what the board's clock shows (as in /board.json), the teams' names (null where none was given),
// and save_problem: null, or why the match file is not being saved.
std::string match_document(const ProgramFacts& facts, const TickSnapshot& snapshot);

// One Server-Sent Event for the frame of this snapshot: its id is the snapshot's version, its
// data the board and the page's fields, without the layout and the names.
std::string frame_event(const ProgramFacts& facts, const TickSnapshot& snapshot);

}  // namespace sb::web
