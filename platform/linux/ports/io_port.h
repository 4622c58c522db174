#pragma once
// The parallel port by direct I/O: ioperm() opens the three registers at the port's base for
// this process (root or CAP_SYS_RAWIO, refused under kernel lockdown), then outb/inb on base
// (data), base + 1 (status) and base + 2 (control). For legacy hardware without ppdev.

#include <cstdint>

#include "ports/port_backend.h"

namespace sb {

// The system calls the direct I/O back end makes, behind one seam so a test never touches a
// real port. set_access returns 0 on success and -errno on failure.
class IoCalls {
 public:
  virtual ~IoCalls() = default;
  virtual int set_access(uint16_t base, uint16_t count, bool on) = 0;
  virtual void output(uint16_t port, uint8_t value) = 0;
  virtual uint8_t input(uint16_t port) = 0;
};

IoCalls& system_io_calls();

// Opens the registers at the base (one parse_port_choice accepted). The calls object must outlive
// the back end.
OpenedPort open_io_port(uint16_t base, IoCalls& calls = system_io_calls());

}  // namespace sb
