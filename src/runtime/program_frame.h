#pragma once
// The frame every program runs in: start-up, the key loop, shutdown.

#include <cstdint>

#include "runtime/platform.h"
#include "runtime/program.h"

namespace sb {

inline constexpr uint8_t control_port_start_value = 0x00;
inline constexpr uint8_t control_port_exit_value = 0xFF;
inline constexpr uint8_t data_port_start_value = 0x00;
inline constexpr uint8_t quit_key = 0x78;  // "x"
inline constexpr int exit_success = 0;
// What run_program returns when the keys ended before "x" (only the simulator's keys end): the
// program returned from where it waited, without its shutdown.
inline constexpr int exit_keys_ended = -1;

// A host's own step at a fixed place of the start-up: once the match record holds its start
// values, before the tick is installed (to put a saved match back, for example).
class StartHook {
 public:
  virtual void after_start_values() = 0;

 protected:
  ~StartHook() = default;
};

// Runs start-up, the key loop and shutdown, and returns the exit code.
int run_program(Platform& platform, Program& program, StartHook* hook = nullptr);

}  // namespace sb
