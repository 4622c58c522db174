#pragma once
// The five programs by name, for the hosts (the simulator, the Linux host) that run them. The
// catalogue allocates nothing: the host keeps a ProgramStore for the records of the program it
// runs.

#include <cstdint>
#include <span>

#include "console/key_dispatch.h"
#include "countdown/countdown_program.h"
#include "countup/countup_program.h"
#include "lamptest/lamp_test.h"
#include "runtime/platform.h"
#include "runtime/program.h"

namespace sb {

enum class BoardInputs : uint8_t { none, push_buttons, keypad };

struct BoardShape {
  uint8_t positions = 12;
  BoardInputs inputs = BoardInputs::none;
};

// Room for the static records of any one program. A host keeps one for as long as the program
// runs; it is constant-initialized and has nothing to destroy, so it may be a global.
struct ProgramStore {
  LampTestProgram lamp_test;
  CountupProgram countup;
  CountdownProgram countdown;
};

struct ProgramInfo {
  const char* name;
  const char* summary;  // one line for --help and the simulator's list
  BoardShape board;
  // Binds the program's records in store to the platform and returns the program.
  Program& (*bind)(ProgramStore& store, Platform& platform);
  // The edition's key bindings, for a host that shows the operator every key; none for a program
  // without a console, whose only key is "x".
  KeyBindings keys = {};
};

std::span<const ProgramInfo> program_catalogue();
// The program of that name, or null.
const ProgramInfo* find_program(const char* name);

}  // namespace sb
