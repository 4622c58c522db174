#pragma once
// A hardware parallel port as the Linux host drives it: the data register, the control register
// and the status register. The board link above never knows which back end it runs on.

#include <cstdint>
#include <memory>

#include "outcome.h"
#include "port_choice.h"

namespace sb {

class PortBackend {
 public:
  virtual ~PortBackend() = default;
  virtual void write_data(uint8_t) = 0;
  virtual void write_control(uint8_t) = 0;
  virtual uint8_t read_status() = 0;
};

using OpenedPort = Outcome<std::unique_ptr<PortBackend>>;

// The ppdev or direct I/O port of the choice; the failure says what failed and how to fix it.
OpenedPort open_hardware_port(const PortChoice& choice);

// The same with the system calls of each back end given, so a test can pass fakes.
class PpdevCalls;
class IoCalls;
OpenedPort open_hardware_port(const PortChoice& choice, PpdevCalls& ppdev, IoCalls& io);

}  // namespace sb
