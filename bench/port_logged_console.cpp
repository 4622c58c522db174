#include "port_logged_console.h"

#include <stdlib.h>

namespace sb::bench {

std::unique_ptr<ConsoleSession> start_port_logged_console(const std::string& binary,
                                                          std::vector<std::string> args,
                                                          const std::string& port_log, int rows,
                                                          int columns) {
  constexpr const char* fake_port_path = "/dev/sb-fake-parport";
  // The child started below inherits these; this process itself is not affected by them.
  setenv("LD_PRELOAD", SB_FAKE_PARPORT_LIBRARY, 1);
  setenv("SB_FAKE_PARPORT", fake_port_path, 1);
  setenv("SB_FAKE_PARPORT_LOG", port_log.c_str(), 1);
  args.insert(args.begin(),
              {"--speaker", "none", "--port", std::string("ppdev:") + fake_port_path});
  auto session = std::make_unique<ConsoleSession>(binary, args, rows, columns);
  for (const char* name : {"LD_PRELOAD", "SB_FAKE_PARPORT", "SB_FAKE_PARPORT_LOG"}) unsetenv(name);
  return session;
}

}  // namespace sb::bench
