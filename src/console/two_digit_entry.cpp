/*
 * Reads a two-digit number from the keys and stores it in one assignment. The first digit sets the
 * limit for the second, so a value out of range cannot be entered and needs no later check. Each
 * way out reports the closed dialog, and the target is untouched until both digits are in.
 */
#include "console/two_digit_entry.h"

#include "runtime/beep.h"
#include "runtime/keys.h"
#include "runtime/tick_lock.h"

namespace sb {
namespace {

// Reads bytes into last_key until one lies between "0" and highest; the others are dropped.
// False when the keys ended first.
bool read_digit_up_to(Platform& platform, uint8_t highest, uint8_t& last_key) {
  // Comparing characters drops other keys without special cases: F1 arrives as 0x00 and 0x3B, and
  // both lie outside "0" to "9".
  do {
    if (!read_next_key(platform, last_key)) return false;
  } while (last_key < '0' || last_key > highest);
  return true;
}

uint8_t digit_value(uint8_t key) { return static_cast<uint8_t>(key - '0'); }

void report_closed(Platform& platform) { platform.entry_dialog_changed(EntryDialogState{}); }

}  // namespace

bool read_two_digits(Platform& platform, EntryVariant variant, int16_t& target, uint8_t& last_key) {
  using Stage = EntryDialogState::Stage;
  const uint8_t highest_first = highest_first_digit(variant);
  platform.entry_dialog_changed({Stage::first_digit, variant, 0, highest_first});
  beep(platform, short_beep_ms);
  if (!read_digit_up_to(platform, highest_first, last_key)) {
    report_closed(platform);
    return false;
  }
  const uint8_t first = digit_value(last_key);
  const uint8_t highest_second = highest_second_digit(variant, first);
  platform.entry_dialog_changed({Stage::second_digit, variant, first, highest_second});
  beep(platform, short_beep_ms);
  if (!read_digit_up_to(platform, highest_second, last_key)) {
    report_closed(platform);
    return false;
  }
  const uint8_t second = digit_value(last_key);
  // Keys 2 and 5 give 10 * 2 + 5 = 25; the tick finds either the old value or 25, never a
  // half-entered one.
  store_under_tick_lock(platform, CommandContext::key_loop,
                        [&] { target = static_cast<int16_t>(10 * first + second); });
  report_closed(platform);
  beep(platform, long_beep_ms);
  return true;
}

}  // namespace sb
