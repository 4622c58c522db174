#pragma once
// The parallel port by direct I/O: ioperm() opens the three registers at the port's base for
// this process (root or CAP_SYS_RAWIO, refused under kernel lockdown), then outb/inb on base
// (data), base + 1 (status) and base + 2 (control). For legacy hardware without ppdev.

#include <cstdint>
#include <string>
#include <string_view>

#include "port_backend.h"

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

struct IoBaseParse {
  uint16_t base = 0;
  std::string error;  // empty when the text named a plausible base
};

// "0x378" (hex) or "888" (decimal): a parallel port base is a multiple of 4 from 0x100 to
// 0xFFFC, which keeps the system board's own registers below 0x100 out of reach.
IoBaseParse parse_io_base(std::string_view text);

// Opens the registers at the base the text names. The calls object must outlive the back end.
PortOpenResult open_io_port(std::string_view base_text, IoCalls& calls = system_io_calls());

}  // namespace sb
