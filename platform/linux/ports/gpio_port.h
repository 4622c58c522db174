#pragma once
// The board's lines on a GPIO chip (a Raspberry Pi's header) through the kernel's GPIO character
// device, uAPI v2 directly: one line request holds the five outputs and the four inputs (pulled
// up, as a PC's status inputs are), every data-register write is one ioctl that sets the
// outputs at once, and every status read one that reads the inputs. Like ppdev, each access
// reaches the lines at once: nothing is gathered.
//
// Not libgpiod: Debian 12 has libgpiod 1.6, which speaks the kernel's uAPI v1, whose requests
// hold lines of one direction only and which the kernel keeps only for old programs.

#include <string>

#include "ports/port_backend.h"

namespace sb {

// The system calls the GPIO back end makes, behind one seam so a test can stand in for the chip
// at the uAPI boundary. open and ioctl return a descriptor or 0 on success and -errno on failure.
class GpioCalls {
 public:
  virtual ~GpioCalls() = default;
  virtual int open_device(const char* path) = 0;  // read and write, close on exec
  virtual int control(int fd, unsigned long request, void* argument) = 0;
  virtual void close_device(int fd) = 0;
};

GpioCalls& system_gpio_calls();

// Requests the choice's lines on its chip. The calls object must outlive the back end.
OpenedPort open_gpio_port(const PortChoice& choice, GpioCalls& calls = system_gpio_calls());

}  // namespace sb
