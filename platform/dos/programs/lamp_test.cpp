// LAMPTEST.COM: lamp-test on MS-DOS.
#include "lamptest/lamp_test.h"

#include "dos_host.h"

namespace {

constinit sb::LampTest records;

sb::ProgramDefinition make(sb::Platform& platform) {
  return sb::lamp_test_program(records, platform);
}

}  // namespace

extern "C" int dos_main() { return sb::dos::run_dos_program(&make); }
