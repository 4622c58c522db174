// CUHORN.COM: countup-horn-console on MS-DOS.
#include "countup/editions.h"
#include "countup/program.h"
#include "dos_host.h"

namespace {

constinit sb::Countup records;

sb::ProgramDefinition make(sb::Platform& platform) {
  return sb::countup_program(records, sb::countup_horn_console_edition, platform);
}

}  // namespace

extern "C" int dos_main() { return sb::dos::run_dos_program(&make); }
