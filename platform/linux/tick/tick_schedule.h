#pragma once
// Where the periodic tick's deadlines lie. Every deadline is computed from the tick's index and
// the start time, in whole nanoseconds, so rounding never accumulates into drift.

#include <cstdint>

namespace sb {

// A period of numerator / denominator seconds. The PC timer: 65536 counts of 1193182 Hz.
struct TickPeriod {
  uint64_t numerator = 65536;
  uint64_t denominator = 1193182;
};

inline constexpr TickPeriod pc_timer_period{};

// Nanoseconds from the start to the deadline of tick `index` (tick 0 lies at the start),
// rounded down: floor(index * numerator * 1e9 / denominator), exact for any index whose result
// fits in 64 bits.
uint64_t tick_offset_ns(uint64_t index, TickPeriod period = pc_timer_period);

// The index of the last deadline at or before `elapsed_ns` after the start.
uint64_t last_tick_at_or_before(uint64_t elapsed_ns, TickPeriod period = pc_timer_period);

// The index the tick source runs next, once the tick `just_ran` has returned `elapsed_ns` after
// the start. On time, that is just_ran + 1. After an overrun the missed deadlines are dropped:
// the latest one that has passed runs at once, and from there the ticks follow the grid again.
uint64_t next_tick_index(uint64_t just_ran, uint64_t elapsed_ns,
                         TickPeriod period = pc_timer_period);

}  // namespace sb
