// The fuzz target of one program, named by SB_FUZZ_PROGRAM at build time: the input bytes become
// events (event_decoder.h) and every tick is checked (checked_run.h). A fault aborts with its
// description, so that libFuzzer keeps the input.

#include <cstdio>
#include <cstdlib>

#include "checked_run.h"
#include "event_decoder.h"
#include "programs/catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const sb::ProgramInfo* const program = sb::find_program(SB_FUZZ_PROGRAM);
  if (program == nullptr) {
    std::fprintf(stderr, "no program named %s in the catalogue\n", SB_FUZZ_PROGRAM);
    std::abort();
  }
  sb::fuzz::CheckedRun run(*program);
  sb::fuzz::EventDecoder events(data, size);
  const std::string fault =
      run.run([&](sb::fuzz::CheckedRun& checked) { return events.apply_next(checked); });
  if (!fault.empty()) {
    std::fprintf(stderr, "%s: %s\n", SB_FUZZ_PROGRAM, fault.c_str());
    std::abort();
  }
  return 0;
}
