#include "lateness_stats.h"

#include <cmath>

namespace sb::bench {

uint64_t LatenessHistogram::percentile(double fraction) const {
  if (samples_ == 0) return 0;
  const auto wanted = static_cast<uint64_t>(std::ceil(fraction * static_cast<double>(samples_)));
  uint64_t seen = 0;
  for (const auto& [microseconds, count] : buckets_) {
    seen += count;
    if (seen >= wanted) return microseconds;
  }
  return max();
}

void LatenessHistogram::write(std::ostream& out) const {
  for (const auto& [microseconds, count] : buckets_) out << microseconds << ' ' << count << '\n';
}

}  // namespace sb::bench
