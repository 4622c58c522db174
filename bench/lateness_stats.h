#pragma once
// Lateness figures of a periodic wake-up: how late each wake-up came against its deadline, as a
// histogram of whole microseconds, with its median, high percentiles and maximum.

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

namespace sb::bench {

class LatenessHistogram {
 public:
  void add(uint64_t microseconds, uint64_t count = 1) {
    buckets_[microseconds] += count;
    samples_ += count;
  }
  uint64_t samples() const { return samples_; }
  // The smallest lateness at or below which `fraction` (0..1) of the samples lie.
  uint64_t percentile(double fraction) const;
  uint64_t max() const { return buckets_.empty() ? 0 : buckets_.rbegin()->first; }
  // "microseconds count" lines, for gnuplot.
  void write(std::ostream& out) const;

 private:
  std::map<uint64_t, uint64_t> buckets_;
  uint64_t samples_ = 0;
};

}  // namespace sb::bench
