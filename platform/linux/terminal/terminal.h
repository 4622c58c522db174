#pragma once
// The terminal the host runs on, seen from the host: it is taken at start, feeds the key queue
// while the program runs, and is left as it was found at the end. Two kinds: the curses screen
// of the console programs and the plain single-key mode of lamp-test.

#include <chrono>
#include <functional>

#include "support/outcome.h"

namespace sb {

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Takes the terminal and starts the thread that owns it.
  virtual Outcome<> start() = 0;
  // Ends the thread and restores the terminal's modes. False when the thread did not end in
  // time (a terminal nobody reads can hold a write); the modes are then restored directly.
  virtual bool stop(std::chrono::milliseconds patience) = 0;
};

// Called from the terminal's thread when the terminal is gone or its thread failed; the host
// then runs its orderly end.
using TerminalLost = std::function<void()>;

}  // namespace sb
