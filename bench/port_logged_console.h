#pragma once
// A console program in a pseudo-terminal with the stand-in parallel port of the end-to-end tests
// loaded into it, which logs every port write with its time (port_log_ticks.h reads each tick's
// start back from that log), and the speaker off.

#include <memory>
#include <string>
#include <vector>

#include "console_session.h"

namespace sb::bench {

// `args` are the host options besides the port and the speaker; the terminal is rows x columns.
std::unique_ptr<ConsoleSession> start_port_logged_console(const std::string& binary,
                                                          std::vector<std::string> args,
                                                          const std::string& port_log,
                                                          int rows = 25, int columns = 80);

}  // namespace sb::bench
