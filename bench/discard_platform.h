#pragma once
// A platform that throws its output away: port writes, screen writes, the speaker and waits cost
// nothing, so a measurement of a tick sees only the program's own work. The wall clock moves one
// tick period on every read, as it does between two ticks of the PC's timer.

#include <cstdint>
#include <deque>

#include "null_platform.h"

namespace sb::bench {

class DiscardPlatform final : public NullPlatform {
 public:
  // Keys that read_key hands out, in order; "x" once they run out.
  void queue_key(uint8_t key) { keys_.push_back(key); }
  uint64_t port_writes() const { return port_writes_; }

  void write_data_port(uint8_t value) override;
  void write_control_port(uint8_t value) override;
  WallTime read_wall_clock() override;
  uint8_t read_key() override;

 private:
  std::deque<uint8_t> keys_;
  uint64_t wall_reads_ = 0;
  uint64_t port_writes_ = 0;
};

}  // namespace sb::bench
