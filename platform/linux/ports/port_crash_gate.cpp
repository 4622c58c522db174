#include "ports/port_crash_gate.h"

#include <time.h>

namespace sb {
namespace {

// One access takes a few microseconds; a thread preempted inside one gets the processor back
// well within this.
constexpr int wait_steps = 50;
constexpr long step_ns = 200'000;

}  // namespace

void PortCrashGate::close() noexcept {
  closed_.store(true);
  for (int step = 0; step < wait_steps && busy_.load() != 0; ++step) {
    const timespec pause{0, step_ns};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace sb
