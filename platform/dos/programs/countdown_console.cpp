// COUNTDN.COM: countdown-console on MS-DOS.
#include "countdown/countdown_program.h"
#include "dos_host.h"

namespace {

constinit sb::CountdownProgram program;

sb::Program& bind(sb::Platform& platform) {
  program.bind(platform);
  return program;
}

}  // namespace

extern "C" int dos_main() { return sb::dos::run_dos_program(&bind); }
