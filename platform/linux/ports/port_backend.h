#pragma once
// A hardware port as the Linux host drives it: the PC's data register, control register and
// status register, on a PC's parallel port or on an adapter that carries the board's lines (an
// FTDI chip, a GPIO chip) through the pin table. The board link above never knows which back end
// it runs on.

#include <cstdint>
#include <memory>

#include "ports/pin_table.h"
#include "ports/port_choice.h"
#include "ports/port_failures.h"
#include "support/outcome.h"

namespace sb {

// The writes that leave the port at rest, made by the host's end when the program could not.
struct PortExitWrites {
  bool control = false;  // write the control port's exit value first
  uint8_t control_value = 0xFF;
  uint8_t data_value = 0;
};

class PortBackend {
 public:
  virtual ~PortBackend() = default;
  // A failed access is lost, as one to an absent port would be, and counted.
  virtual void write_data(uint8_t) = 0;
  virtual void write_control(uint8_t) = 0;
  // Sees the lines as they are after every write before it.
  virtual uint8_t read_status() = 0;
  // The end of a frame: the writes since the last end are sent now, whole (the host calls it at
  // the end of every tick and after each write of the main context). A back end that writes
  // each access at once (ppdev, io, gpio) has nothing to send.
  virtual void end_frame() {}

  // From a crash signal's handler, on whatever thread it runs: lets no later access through,
  // waits a moment for one under way, then makes the exit writes. Async-signal-safe.
  virtual void write_exit_values_at_crash(const PortExitWrites& writes) noexcept = 0;

  // The failed accesses so far; it outlives the back end, for the host's report at the end.
  std::shared_ptr<const PortFailureCount> failure_count() const { return failures_; }

 protected:
  const std::shared_ptr<PortFailureCount> failures_ = std::make_shared<PortFailureCount>();
};

using OpenedPort = Outcome<std::unique_ptr<PortBackend>>;

// The port of the choice, wired for the board's lines (an adapter carries only the lines of the
// program's board); the failure says what failed and how to fix it.
OpenedPort open_hardware_port(const PortChoice& choice, BoardWiring wiring);

// The same with the system calls of each back end given, so a test can pass fakes.
class PpdevCalls;
class IoCalls;
class FtdiCalls;
class GpioCalls;
struct PortCalls {
  PpdevCalls& ppdev;
  IoCalls& io;
  FtdiCalls& ftdi;
  GpioCalls& gpio;
};
OpenedPort open_hardware_port(const PortChoice& choice, BoardWiring wiring, const PortCalls& calls);

}  // namespace sb
