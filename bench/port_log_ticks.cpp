#include "port_log_ticks.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace sb::bench {

std::vector<uint64_t> tick_starts_from_port_log(const std::string& log_path, uint64_t from_ns,
                                                uint64_t to_ns, uint64_t quiet_ns,
                                                uint64_t min_spacing_ns) {
  std::vector<uint64_t> starts;
  std::ifstream log(log_path);
  std::string line;
  uint64_t previous_write = 0;
  uint64_t previous_start = 0;
  bool any = false;
  while (std::getline(log, line)) {
    std::istringstream fields(line);
    uint64_t ns = 0;
    char kind = 0;
    if (!(fields >> ns >> kind) || (kind != 'D' && kind != 'C')) continue;
    const bool burst_start =
        !any || (ns - previous_write > quiet_ns && ns - previous_start >= min_spacing_ns);
    if (burst_start) {
      previous_start = ns;
      if (ns >= from_ns && ns < to_ns) starts.push_back(ns);
    }
    previous_write = ns;
    any = true;
  }
  return starts;
}

TickTiming tick_timing_of(const std::vector<uint64_t>& starts, double period_ns) {
  TickTiming timing;
  if (starts.empty()) return timing;
  // Each start belongs to the tick nearest to it on the schedule; a tick with no burst leaves
  // its index out, and shows as a long gap and as fewer ticks seen than due.
  std::vector<double> offsets_ns;
  offsets_ns.reserve(starts.size());
  uint64_t last_index = 0;
  for (std::size_t at = 0; at < starts.size(); ++at) {
    const double since_first = static_cast<double>(starts[at] - starts.front());
    const double index = std::round(since_first / period_ns);
    last_index = static_cast<uint64_t>(index);
    offsets_ns.push_back(since_first - index * period_ns);
    if (at > 0)
      timing.longest_gap_ns = std::max(timing.longest_gap_ns, starts[at] - starts[at - 1]);
  }
  const double earliest = *std::min_element(offsets_ns.begin(), offsets_ns.end());
  for (const double offset : offsets_ns)
    timing.lateness_us.add(static_cast<uint64_t>(std::llround((offset - earliest) / 1000.0)));
  timing.ticks_seen = starts.size();
  timing.ticks_due = last_index + 1;
  return timing;
}

}  // namespace sb::bench
