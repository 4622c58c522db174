// LAMPTEST.COM: lamp-test on MS-DOS.
#include "dos_host.h"
#include "lamptest/lamp_test.h"

namespace {

constinit sb::LampTestProgram program;

sb::Program& bind(sb::Platform& platform) {
  program.bind(platform);
  return program;
}

}  // namespace

extern "C" int dos_main() { return sb::dos::run_dos_program(&bind); }
