#pragma once
// The documents the web view serves, made from one tick snapshot: the board (segment bytes and
// what each position shows), the match record's fields, and the event that carries one frame.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tick_snapshot.h"

namespace sb::web {

// What stays fixed while a program runs.
struct ProgramFacts {
  std::string program;                   // the program's name, "countup-console"
  uint8_t positions = 0;                 // board positions, 12 or 11
  std::vector<std::string> field_names;  // the match record's fields, in snapshot order
  // Why the match is not being saved to its match file, asked for each /match.json; empty (or
  // no function) while it is saved or kept in no file.
  std::function<std::string()> save_problem = nullptr;
};

// /board.json: the program, the layout of its positions and the board as last latched.
std::string board_document(const ProgramFacts& facts, const TickSnapshot& snapshot);

// /match.json: the match record's fields by name, null for each field until the first tick,
// and save_problem: null, or why the match file is not being saved.
std::string match_document(const ProgramFacts& facts, const TickSnapshot& snapshot);

// One Server-Sent Event for the frame of this snapshot: its id is the snapshot's version, its
// data the board without the layout.
std::string frame_event(const ProgramFacts& facts, const TickSnapshot& snapshot);

}  // namespace sb::web
