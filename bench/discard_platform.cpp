/*
 * Counts port writes without keeping their bytes, and makes up the time and the keys from its own
 * counter and queue.
 */
#include "discard_platform.h"

#include "tick_period.h"

namespace sb::bench {

void DiscardPlatform::write_data_port(uint8_t) { ++port_writes_; }

void DiscardPlatform::write_control_port(uint8_t) { ++port_writes_; }

WallTime DiscardPlatform::read_wall_clock() {
  // The remainder keeps the time within one day, so the hour below needs none: 8639999 / 360000 is
  // 23.
  const uint64_t hundredths = hundredths_at_tick(wall_reads_++) % (24ull * 3600 * 100);
  WallTime time;
  time.hundredths = static_cast<uint16_t>(hundredths % 100);
  time.second = static_cast<uint16_t>(hundredths / 100 % 60);
  time.minute = static_cast<uint16_t>(hundredths / 6000 % 60);
  time.hour = static_cast<uint16_t>(hundredths / 360000);
  return time;
}

uint8_t DiscardPlatform::read_key() {
  if (keys_.empty()) return 'x';
  const uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace sb::bench
