// lamp-test on MS-DOS; its .COM file is named in cmake/programs.cmake. It has no console, so it
// says what runs before it starts.
#include "lamptest/lamp_test.h"

#include "dos_host.h"
#include "running_note.h"

namespace {

constinit sb::LampTestProgram program;

sb::Program& bind(sb::Platform& platform) {
  program.bind(platform);
  return program;
}

}  // namespace

extern "C" int dos_main() {
  sb::dos::show_running_note(sb::lamp_test_name, sb::lamp_test_summary);
  return sb::dos::run_dos_program(&bind);
}
