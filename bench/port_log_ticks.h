#pragma once
// When each tick ran, read back from the stand-in parallel port's log: every tick writes its
// frame in one burst of port writes, so the first write after a quiet spell marks a tick's
// start. Those starts are then set against the tick period.

#include <cstdint>
#include <string>
#include <vector>

#include "lateness_stats.h"

namespace sb::bench {

// The monotonic times (ns) of the first write of each burst in the log that starts within
// [from_ns, to_ns). A burst starts after the port stayed quiet for longer than quiet_ns, and no
// sooner than min_spacing_ns after the previous start: a frame whose writes were held up in the
// middle is still one tick.
std::vector<uint64_t> tick_starts_from_port_log(const std::string& log_path, uint64_t from_ns,
                                                uint64_t to_ns, uint64_t quiet_ns,
                                                uint64_t min_spacing_ns);

struct TickTiming {
  // How late each start came against a grid of one tick period laid at the starts' typical
  // phase, less the smallest such lateness, so that the least late tick counts as on time.
  LatenessHistogram lateness_us;
  uint64_t longest_gap_ns = 0;
  uint64_t ticks_seen = 0;
  uint64_t ticks_due = 0;  // periods from the first start to the last, plus one
};

TickTiming tick_timing_of(const std::vector<uint64_t>& starts, double period_ns);

}  // namespace sb::bench
