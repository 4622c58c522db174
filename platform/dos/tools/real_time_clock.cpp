#include "real_time_clock.h"

#include "pc_timer.h"
#include "real_mode.h"

namespace sb::dos {
namespace {

constexpr uint16_t cmos_index = 0x70;
constexpr uint16_t cmos_data = 0x71;
constexpr uint8_t status_a = 0x0A;
constexpr uint8_t status_b = 0x0B;
constexpr uint8_t update_in_progress = 0x80;
constexpr uint8_t binary_mode = 0x04;

uint8_t cmos_read(uint8_t index) {
  const InterruptsOff off;
  out_byte(cmos_index, index);
  return in_byte(cmos_data);
}

uint8_t from_clock(uint8_t value, bool binary) {
  return binary ? value : static_cast<uint8_t>((value >> 4) * 10 + (value & 0x0F));
}

}  // namespace

uint32_t rtc_seconds_of_day() {
  while ((cmos_read(status_a) & update_in_progress) != 0) {
  }
  const bool binary = (cmos_read(status_b) & binary_mode) != 0;
  const uint32_t seconds = from_clock(cmos_read(0x00), binary);
  const uint32_t minutes = from_clock(cmos_read(0x02), binary);
  const uint32_t hours = from_clock(static_cast<uint8_t>(cmos_read(0x04) & 0x7F), binary);
  return (hours * 60 + minutes) * 60 + seconds;
}

uint32_t wait_for_next_rtc_second(uint32_t& tick_count) {
  const uint32_t start = rtc_seconds_of_day();
  uint32_t now = start;
  while (now == start) now = rtc_seconds_of_day();
  tick_count = bios_tick_count();
  return now;
}

}  // namespace sb::dos
