// The trace build: the program on the DOS platform through the recording platform. The command
// tail names the log file (TRACE.LOG when empty).
#include "dos_calls.h"
#include "dos_host.h"
#include "dos_platform.h"
#include "runtime/program_frame.h"
#include "trace_log.h"
#include "tracing_platform.h"

namespace sb::dos {
namespace {

constinit DosPlatform dos_platform;
constinit TraceLog trace_log;
constinit TracingPlatform platform(dos_platform, trace_log);

}  // namespace

int run_dos_program(ProgramBinder bind) {
  static char path[128];
  command_tail(path, sizeof path);
  char* start = path;
  while (*start == ' ') ++start;
  if (!trace_log.open(*start == '\0' ? "TRACE.LOG" : start)) {
    write_text(standard_error, "cannot create the trace file\r\n");
    return 2;
  }
  Program& program = bind(platform);
  platform.begin(program.console() != nullptr);
  return run_program(platform, program);
}

}  // namespace sb::dos
