// The release build: the program on the DOS platform, nothing between them.
#include "dos_host.h"
#include "dos_platform.h"
#include "runtime/program_frame.h"

namespace sb::dos {
namespace {

constinit DosPlatform platform;

}  // namespace

int run_dos_program(ProgramBinder bind) {
  Program& program = bind(platform);
  platform.begin(program.console() != nullptr);
  return run_program(platform, program);
}

}  // namespace sb::dos
