// The release build: the program on the DOS platform, nothing between them.
#include "dos_host.h"
#include "dos_platform.h"

namespace sb::dos {
namespace {

constinit DosPlatform platform;

}  // namespace

int run_dos_program(ProgramMaker make) {
  const ProgramDefinition program = make(platform);
  platform.begin(program.properties.has_console);
  return run_program(platform, program);
}

}  // namespace sb::dos
