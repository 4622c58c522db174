#include "console/two_digit_entry.h"

#include "runtime/beep.h"

namespace sb {
namespace {

// Reads bytes into last_key until one lies between "0" and highest; the others are dropped.
uint8_t read_digit_up_to(Platform& platform, uint8_t highest, uint8_t& last_key) {
  do {
    last_key = platform.read_key();
  } while (last_key < '0' || last_key > highest);
  return static_cast<uint8_t>(last_key - '0');
}

}  // namespace

void read_two_digits(Platform& platform, EntryVariant variant, int16_t& target, uint8_t& last_key) {
  beep(platform, short_beep_ms);
  const uint8_t first = read_digit_up_to(platform, highest_first_digit(variant), last_key);
  beep(platform, short_beep_ms);
  const uint8_t second = read_digit_up_to(platform, highest_second_digit(variant, first), last_key);
  {
    const TickExclusion exclusion(platform);
    target = static_cast<int16_t>(10 * first + second);
  }
  beep(platform, long_beep_ms);
}

}  // namespace sb
