#pragma once
// The two-digit entry dialog: a short beep, a first digit, a short beep, a second digit, the value
// stored in one store and a long beep. Bytes outside the accepted digits are dropped; no key
// cancels the dialog.

#include <cstdint>

#include "runtime/entry_dialog_state.h"
#include "runtime/platform.h"

namespace sb {

// Highest first digit of each variant: minutes 0..30, seconds 0..59, attack 0..39.
constexpr uint8_t highest_first_digit(EntryVariant variant) {
  return variant == EntryVariant::seconds ? '5' : '3';
}

// Highest second digit once the first digit is known: only "0" after a 3 in minutes.
constexpr uint8_t highest_second_digit(EntryVariant variant, uint8_t first_digit) {
  return variant == EntryVariant::minutes && first_digit == 3 ? '0' : '9';
}

// Runs the dialog in the main context. The store into target is made under the tick lock; the
// beeps and the key waits are not. Each stage is reported to the platform as it begins, and the
// dialog's close once the value is stored or the keys ended. Returns false, having stored
// nothing, when the keys ended.
bool read_two_digits(Platform& platform, EntryVariant variant, int16_t& target, uint8_t& last_key);

}  // namespace sb
