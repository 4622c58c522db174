#pragma once
// The board's lines on a USB adapter with an FTDI chip (FT232R, FT232H, FT2232H, FT4232H) in
// synchronous bit-bang mode. Each data-register write becomes one state of the chip's pins
// through the pin table. The tick never waits on USB for its writes: they are gathered into a
// frame that end_frame hands, whole, to a bounded queue, and a thread of the back end sends it;
// a frame that finds the queue full or the adapter away is dropped whole and counted. A status
// read sends what was gathered before it, waits for the chip to have clocked it out, then reads
// the pins; it waits at most status_patience, and not at all while the adapter is away. An
// adapter pulled out is looked for again every reconnect_period, and the link resumes at the
// start of a frame.

#include <chrono>

#include "ports/ftdi_calls.h"
#include "ports/port_backend.h"

namespace sb {

inline constexpr auto status_patience = std::chrono::milliseconds(25);
inline constexpr auto reconnect_period = std::chrono::milliseconds(250);

// Opens the adapter of the choice for the lines of the board. The calls object must outlive the
// back end.
OpenedPort open_ftdi_port(const PortChoice& choice, BoardWiring wiring,
                          FtdiCalls& calls = system_ftdi_calls());

}  // namespace sb
