#pragma once
// A hardware parallel port as the Linux host drives it: the data register, the control register
// and the status register. The board link above never knows which back end it runs on.

#include <cstdint>
#include <memory>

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
  virtual uint8_t read_status() = 0;

  // From a crash signal's handler, on whatever thread it runs: lets no later access through,
  // waits a moment for one under way, then makes the exit writes. Async-signal-safe.
  virtual void write_exit_values_at_crash(const PortExitWrites& writes) noexcept = 0;

  // The failed accesses so far; it outlives the back end, for the host's report at the end.
  std::shared_ptr<const PortFailureCount> failure_count() const { return failures_; }

 protected:
  const std::shared_ptr<PortFailureCount> failures_ = std::make_shared<PortFailureCount>();
};

using OpenedPort = Outcome<std::unique_ptr<PortBackend>>;

// The ppdev or direct I/O port of the choice; the failure says what failed and how to fix it.
OpenedPort open_hardware_port(const PortChoice& choice);

// The same with the system calls of each back end given, so a test can pass fakes.
class PpdevCalls;
class IoCalls;
OpenedPort open_hardware_port(const PortChoice& choice, PpdevCalls& ppdev, IoCalls& io);

}  // namespace sb
