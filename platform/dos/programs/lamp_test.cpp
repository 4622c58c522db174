// lamp-test on MS-DOS; its .COM file is named in cmake/programs.cmake.
#include "lamptest/lamp_test.h"

#include "dos_host.h"

namespace {

constinit sb::LampTestProgram program;

sb::Program& bind(sb::Platform& platform) {
  program.bind(platform);
  return program;
}

}  // namespace

extern "C" int dos_main() { return sb::dos::run_dos_program(&bind); }
