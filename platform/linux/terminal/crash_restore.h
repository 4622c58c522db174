#pragma once
// A crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT, where an uncaught exception ends too) must
// not leave the board mid-frame or the terminal raw. The handler gives the port its exit values
// and the terminal its modes, as far as a signal handler safely can, and the process then dies
// by the same signal, with a core dump where the system keeps them. What the handler needs is
// handed to it beforehand by the parts that own the port and the terminal; it calls only
// async-signal-safe functions and takes no lock.

#include <termios.h>

#include <string_view>

#include "ports/port_backend.h"

namespace sb::crash_restore {

// Installs the handler, on an alternate stack for the calling thread, so that a stack overflow
// there is caught too. Once, in main, before the port is opened.
void install();

// The port and the writes that leave it at rest. The back end must live until forget_port.
void remember_port(PortBackend& port, const PortExitWrites& writes);
void forget_port();

// The terminal's modes as the program found them, and the bytes that leave its full-screen mode
// (the normal screen back, the cursor shown, colours and keypad mode reset), of which the first
// 255 are kept. They are written to standard output with a short bounded wait.
void remember_terminal(const termios& modes, std::string_view leave_sequence);
void forget_terminal();

}  // namespace sb::crash_restore
