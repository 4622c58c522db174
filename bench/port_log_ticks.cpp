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
  // A tick never starts before its deadline, and most start within a fraction of a millisecond
  // of it. The typical phase of the starts on the period's grid is their median phase, each
  // taken within half a period of the first start's. Each start then belongs to the last grid
  // point at or before it, counting from a quarter period before the typical phase: a tick up to
  // three quarters of a period late still counts as late, not as the next tick early. A tick with
  // no burst leaves its index out, and shows as a long gap and as fewer ticks seen than due.
  const auto since_first = [&](std::size_t at) {
    return static_cast<double>(starts[at] - starts.front());
  };
  std::vector<double> phases_ns;
  phases_ns.reserve(starts.size());
  for (std::size_t at = 0; at < starts.size(); ++at)
    phases_ns.push_back(since_first(at) - std::round(since_first(at) / period_ns) * period_ns);
  std::nth_element(phases_ns.begin(),
                   phases_ns.begin() + static_cast<std::ptrdiff_t>(phases_ns.size() / 2),
                   phases_ns.end());
  const double grid_origin = phases_ns[phases_ns.size() / 2] - period_ns / 4;

  std::vector<double> offsets_ns;
  offsets_ns.reserve(starts.size());
  double first_index = 0;
  double last_index = 0;
  for (std::size_t at = 0; at < starts.size(); ++at) {
    const double from_origin = since_first(at) - grid_origin;
    const double index = std::floor(from_origin / period_ns);
    if (at == 0) first_index = index;
    last_index = index;
    offsets_ns.push_back(from_origin - index * period_ns);
    if (at > 0)
      timing.longest_gap_ns = std::max(timing.longest_gap_ns, starts[at] - starts[at - 1]);
  }
  const double earliest = *std::min_element(offsets_ns.begin(), offsets_ns.end());
  for (const double offset : offsets_ns)
    timing.lateness_us.add(static_cast<uint64_t>(std::llround((offset - earliest) / 1000.0)));
  timing.ticks_seen = starts.size();
  timing.ticks_due = static_cast<uint64_t>(last_index - first_index) + 1;
  return timing;
}

}  // namespace sb::bench
