// COUNTDN.COM: countdown-console on MS-DOS.
#include "countdown/countdown_program.h"
#include "dos_host.h"

namespace {

constinit sb::CountdownProgram records;

sb::ProgramDefinition make(sb::Platform& platform) {
  return sb::countdown_program(records, platform);
}

}  // namespace

extern "C" int dos_main() { return sb::dos::run_dos_program(&make); }
