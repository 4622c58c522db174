#pragma once
// Key reads that stop at once when the keys have ended for good (the simulator's script is
// over): every loop that waits for a key returns then, and the program frame returns without
// its shutdown.

#include <cstdint>

#include "runtime/platform.h"

namespace sb {

// Reads one key into last_key. False when the keys have ended: the caller returns at once.
inline bool read_next_key(Platform& platform, uint8_t& last_key) {
  last_key = platform.read_key();
  return !platform.keys_ended();
}

}  // namespace sb
