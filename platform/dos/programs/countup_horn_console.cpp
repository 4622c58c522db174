// countup-horn-console on MS-DOS; its .COM file is named in cmake/programs.cmake.
#include "countup/countup_edition.h"
#include "countup/countup_program.h"
#include "dos_host.h"

namespace {

constinit sb::CountupProgram program;

sb::Program& bind(sb::Platform& platform) {
  program.bind(sb::countup_horn_console_edition, platform);
  return program;
}

}  // namespace

extern "C" int dos_main() { return sb::dos::run_dos_program(&bind); }
