#pragma once
// The frame every program runs in: start-up, the key loop, shutdown. What differs between the
// programs is given as data and as the program's own steps.

#include <cstdint>

#include "runtime/platform.h"

namespace sb {

struct FrameProperties {
  bool has_console = false;        // draws the console, dispatches keys, beeps and clears at exit
  bool uses_control_port = false;  // writes 0 to the control port at start and 255 at exit
  uint8_t data_exit_value = 0;     // the data-port byte left at exit
};

inline constexpr uint8_t control_port_start_value = 0x00;
inline constexpr uint8_t control_port_exit_value = 0xFF;
inline constexpr uint8_t data_port_start_value = 0x00;
inline constexpr uint8_t quit_key = 0x78;  // "x"
inline constexpr int exit_success = 0;

// The steps of one program, each acting on the program's context. A console program has all of
// them; a program without a console leaves draw_console, store_start_values and dispatch_key
// null, and its key loop only waits for "x".
struct ProgramDefinition {
  FrameProperties properties;
  void* context = nullptr;
  void (*draw_console)(void* context) = nullptr;        // the mask, then the date line
  void (*reset_lines)(void* context) = nullptr;         // every line variable to 0, no port write
  void (*store_start_values)(void* context) = nullptr;  // the match record's start values
  void (*tick)(void* context) = nullptr;                // the TickHandler's step list
  // Reads the next key into last_key and performs what it is bound to.
  void (*dispatch_key)(void* context, uint8_t& last_key) = nullptr;

  // A host may act on the match record once it holds its start values, before the tick is
  // installed (for example to resume a saved match). Null: nothing happens.
  void (*after_start_values)(void* host_context) = nullptr;
  void* host_context = nullptr;
};

// What the main context keeps for itself while a program runs.
struct MainContextState {
  TickHandler saved_tick_handler;
  uint8_t last_key = 0;
};

// Runs start-up, the key loop and shutdown, and returns the exit code.
int run_program(Platform& platform, const ProgramDefinition& program);

}  // namespace sb
