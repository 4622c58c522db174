// countdown-console on MS-DOS; its .COM file is named in cmake/programs.cmake.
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
