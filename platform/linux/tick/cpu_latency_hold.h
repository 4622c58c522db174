#pragma once
// While it lives, asks the kernel to keep every processor able to wake within 0 microseconds
// (the PM QoS request of /dev/cpu_dma_latency): idle processors stay out of their deep sleep
// states, so a tick that wakes one starts later by less. Costs power; the host holds it only
// when asked to.

#include "support/outcome.h"

namespace sb {

class CpuLatencyHold {
 public:
  CpuLatencyHold() = default;
  ~CpuLatencyHold();
  CpuLatencyHold(const CpuLatencyHold&) = delete;
  CpuLatencyHold& operator=(const CpuLatencyHold&) = delete;

  // Makes the request; on failure holds nothing.
  Outcome<> hold(const char* device = "/dev/cpu_dma_latency");
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace sb
