#pragma once
// The parallel port through the kernel's ppdev driver (/dev/parportN). The port is claimed for
// this program alone, every register access is one ioctl, and the claim is released when the
// back end is destroyed. The device is never read() or written(): that would run the printer
// handshake on the lines the board uses.

#include <string_view>

#include "ports/port_backend.h"

namespace sb {

// The system calls the ppdev back end makes, behind one seam so a test can stand in for the
// device. open and ioctl return a descriptor or 0 on success and -errno on failure.
class PpdevCalls {
 public:
  virtual ~PpdevCalls() = default;
  virtual int open_device(const char* path) = 0;  // read and write, close on exec
  virtual int control(int fd, unsigned long request, unsigned char* argument) = 0;
  virtual void close_device(int fd) = 0;
};

PpdevCalls& system_ppdev_calls();

// Opens and claims the port at device_path. The calls object must outlive the back end.
OpenedPort open_ppdev_port(std::string_view device_path, PpdevCalls& calls = system_ppdev_calls());

}  // namespace sb
