// scoreboard-sim's reading of a script, in process: any bytes as a script, checked for its ticks
// as the tool checks it, then run by countup-console's simulator as the tool runs it. A script
// of more ticks than the fuzzer lets run is refused as the tool refuses one past --max-ticks.

#include <cstdint>
#include <string>

#include "text_streams.h"

namespace {

// Enough for every kind of event to meet the tick, few enough that an input runs in
// milliseconds.
constexpr uint32_t fuzz_max_ticks = 2000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string script(reinterpret_cast<const char*>(data), size);
  if (sb::line_past_max_ticks(script, fuzz_max_ticks) != 0) return 0;
  const sb::SimulationResult result = sb::simulate("countup-console", std::move(script));
  static_cast<void>(result);
  return 0;
}
