// CU11.COM: countup-11-console on MS-DOS.
#include "countup/editions.h"
#include "countup/program.h"
#include "dos_host.h"

namespace {

constinit sb::Countup records;

sb::ProgramDefinition make(sb::Platform& platform) {
  return sb::countup_program(records, sb::countup_11_console_edition, platform);
}

}  // namespace

extern "C" int dos_main() { return sb::dos::run_dos_program(&make); }
