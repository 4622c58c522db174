#include "tick/tick_schedule.h"

namespace sb {
namespace {

constexpr uint64_t ns_per_second = 1'000'000'000;

// floor(a * ns_per_second / d) for a < 2^63 / ns_per_second * d, without a 128-bit product:
// a = q * d + r, so a * 1e9 / d = q * 1e9 + r * 1e9 / d with r < d.
uint64_t scale_to_ns(uint64_t a, uint64_t d) {
  return (a / d) * ns_per_second + (a % d) * ns_per_second / d;
}

}  // namespace

uint64_t tick_offset_ns(uint64_t index, TickPeriod period) {
  // index * numerator in two parts as well, so that index may be large: index = q * d + r.
  const uint64_t d = period.denominator;
  const uint64_t whole_periods = index / d;  // every d ticks last exactly numerator seconds
  const uint64_t rest = index % d;
  return whole_periods * period.numerator * ns_per_second + scale_to_ns(rest * period.numerator, d);
}

uint64_t last_tick_at_or_before(uint64_t elapsed_ns, TickPeriod period) {
  // Estimate from the rounded period, then settle on the exact grid.
  const uint64_t approx_period_ns = tick_offset_ns(1, period) > 0 ? tick_offset_ns(1, period) : 1;
  uint64_t index = elapsed_ns / approx_period_ns;
  while (index > 0 && tick_offset_ns(index, period) > elapsed_ns) --index;
  while (tick_offset_ns(index + 1, period) <= elapsed_ns) ++index;
  return index;
}

uint64_t next_tick_index(uint64_t just_ran, uint64_t elapsed_ns, TickPeriod period) {
  const uint64_t next = just_ran + 1;
  if (tick_offset_ns(next, period) > elapsed_ns) return next;
  return last_tick_at_or_before(elapsed_ns, period);
}

}  // namespace sb
