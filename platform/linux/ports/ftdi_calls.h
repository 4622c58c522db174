#pragma once
// The calls the FTDI back end makes to its adapter, behind one seam so that a test can stand in
// for the chip; the system's calls go through libftdi1 and libusb. Every call returns 0 (or a
// count) on success and a negative FtdiError on failure.

#include <cstdint>
#include <string>

#include "ports/port_choice.h"

namespace sb {

enum class FtdiError : int {
  none = 0,
  no_adapter = -1,      // no FTDI adapter is plugged in
  no_such_serial = -2,  // adapters, but none with the serial or at the index asked for
  no_permission = -3,   // the USB device may not be opened by this user
  busy = -4,            // another program or driver holds it
  no_channel = -5,      // the chip has no such channel
  gone = -6,            // unplugged, or it stopped answering
  failed = -7,          // any other failure; text() says what
};

class FtdiCalls {
 public:
  virtual ~FtdiCalls() = default;
  // Opens the adapter, takes it from the kernel's ftdi_sio driver and puts the channel into
  // synchronous bit-bang mode with these pins as outputs, each state held for hold_ns at least.
  virtual int open(const FtdiAddress& address, uint8_t outputs, uint32_t hold_ns) = 0;
  // Hands the states to the chip: the count handed over, all of them or an error.
  virtual int write(const uint8_t* states, int count) = 0;
  // The input samples the chip took, one for each state written: the count read (it may be fewer
  // than asked for while the chip is still clocking), or an error.
  virtual int read(uint8_t* samples, int count) = 0;
  // The level of every pin now.
  virtual int read_pins(uint8_t& pins) = 0;
  // Releases the adapter and gives it back to ftdi_sio; the pins keep their last state.
  virtual void close() = 0;
  // The words for the last failure: which adapters were found, what the library said.
  virtual std::string text() const = 0;
};

FtdiCalls& system_ftdi_calls();

}  // namespace sb
