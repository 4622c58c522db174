#pragma once
// The one way a command's tests and stores are made whole against the tick.

#include <cstdint>

#include "runtime/platform.h"

namespace sb {

// Where a command runs: in the key loop (the main context) or inside the tick, which holds the
// tick lock already (the push buttons, the keypad).
enum class CommandContext : uint8_t { key_loop, inside_tick };

// Runs store, the tests and stores of one command, whole against the tick: in the key loop under
// the tick lock, inside the tick as it stands. Returns what store returns. Never wait for a key
// or beep in store.
template <typename Store>
auto store_under_tick_lock(Platform& platform, CommandContext context, Store store) {
  if (context == CommandContext::inside_tick) return store();
  struct Lock {
    explicit Lock(Platform& locked) : platform(locked) { platform.lock_tick(); }
    ~Lock() { platform.unlock_tick(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    Platform& platform;
  };
  const Lock lock(platform);
  return store();
}

}  // namespace sb
