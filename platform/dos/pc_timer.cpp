#include "pc_timer.h"

#include "real_mode.h"

namespace sb::dos {
namespace {

constexpr uint16_t bios_data_segment = 0x0040;
constexpr uint16_t tick_count_offset = 0x006C;

constexpr uint16_t timer_channel0 = 0x40;
constexpr uint16_t timer_channel2 = 0x42;
constexpr uint16_t timer_command = 0x43;
constexpr uint16_t speaker_port = 0x61;
constexpr uint8_t speaker_gate_and_data = 0x03;
constexpr uint32_t timer_input_hz = 1193182;

uint16_t read_channel0_counter() {
  const InterruptsOff off;
  out_byte(timer_command, 0x00);  // latch channel 0's counter
  const uint8_t low = in_byte(timer_channel0);
  const uint8_t high = in_byte(timer_channel0);
  return static_cast<uint16_t>(high << 8 | low);
}

// In the square-wave modes the counter runs down twice per period, two counts per input clock.
uint8_t counts_per_clock() {
  const InterruptsOff off;
  out_byte(timer_command, 0xE2);  // read-back: the status of channel 0, not its count
  const uint8_t mode = static_cast<uint8_t>(in_byte(timer_channel0) >> 1 & 0x07);
  return mode == 3 || mode == 7 ? 2 : 1;
}

}  // namespace

uint32_t bios_tick_count() { return far_read32(bios_data_segment, tick_count_offset); }

WallTime time_of_day(uint32_t tick_count) {
  // Hundredths since midnight = count * 65536 * 100 / 1193180, in 32-bit steps.
  const uint32_t scaled = 5 * tick_count;
  const uint32_t hundredths_of_day = ((scaled / 59659u) << 16) + ((scaled % 59659u) << 16) / 59659u;
  const uint32_t seconds_of_day = hundredths_of_day / 100;
  return WallTime{static_cast<uint16_t>(seconds_of_day / 3600),
                  static_cast<uint16_t>(seconds_of_day % 3600 / 60),
                  static_cast<uint16_t>(seconds_of_day % 60),
                  static_cast<uint16_t>(hundredths_of_day % 100)};
}

void wait_milliseconds(uint16_t milliseconds) {
  const uint32_t clocks = uint32_t{milliseconds} * 1193u + uint32_t{milliseconds} * 182u / 1000u;
  const uint32_t counts = clocks * counts_per_clock();
  uint32_t counted = 0;
  uint16_t previous = read_channel0_counter();
  while (counted < counts) {
    const uint16_t now = read_channel0_counter();
    counted += static_cast<uint16_t>(previous - now);  // it counts down and wraps at 65536
    previous = now;
  }
}

void speaker_on(uint16_t frequency_hz) {
  if (frequency_hz < 19) {
    speaker_off();
    return;
  }
  const uint16_t divisor = static_cast<uint16_t>(timer_input_hz / frequency_hz);
  const InterruptsOff off;        // the tick may beep too: the three writes belong together
  out_byte(timer_command, 0xB6);  // channel 2, low byte then high byte, square wave
  out_byte(timer_channel2, static_cast<uint8_t>(divisor));
  out_byte(timer_channel2, static_cast<uint8_t>(divisor >> 8));
  out_byte(speaker_port, static_cast<uint8_t>(in_byte(speaker_port) | speaker_gate_and_data));
}

void speaker_off() {
  const InterruptsOff off;
  out_byte(speaker_port, static_cast<uint8_t>(in_byte(speaker_port) & ~speaker_gate_and_data));
}

}  // namespace sb::dos
