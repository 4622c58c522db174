// WAITTEST.COM: measures the platform's millisecond wait against the BIOS timer count. Ten waits
// of 1000 ms run back to back from the moment the count changes; the ticks counted meanwhile give
// their length to one tick (54.9 ms), a tenth of that for one wait. Prints name: value lines.

#include <cstdint>

#include "dos_calls.h"
#include "pc_timer.h"
#include "text_builder.h"

namespace {

constexpr uint16_t waits = 10;
constexpr uint16_t wait_ms = 1000;

// Microseconds in a number of timer ticks of 65536 / 1193182 s.
uint32_t tick_microseconds(uint32_t ticks) {
  return static_cast<uint32_t>(ticks * 54925u + ticks * 4u / 10u);
}

}  // namespace

extern "C" int dos_main() {
  using namespace sb::dos;
  const uint32_t before = bios_tick_count();
  uint32_t start = before;
  while (start == before) start = bios_tick_count();
  for (uint16_t index = 0; index < waits; ++index) wait_milliseconds(wait_ms);
  const uint32_t ticks = bios_tick_count() - start;
  const uint32_t total_us = tick_microseconds(ticks);
  static char buffer[256];
  TextBuilder out(buffer, sizeof buffer);
  out.text("ten_waits_of_1000_ms_in_ticks: ").decimal(ticks).text(" ticks\r\n");
  out.text("ten_waits_of_1000_ms: ").decimal(total_us / 1000).text(" ms (one tick: 54.9 ms)\r\n");
  out.text("one_wait_of_1000_ms: ").decimal(total_us / 10000).character('.');
  out.decimal(total_us / 1000 % 10).text(" ms (+-5.5 ms)\r\n");
  write_file(standard_output, out.data(), static_cast<uint16_t>(out.size()));
  return 0;
}
