#pragma once
// Where the two-digit entry dialog stands: which value it takes, which digit it waits for and the
// first digit once it has it. The dialog reports every change to the platform, for a host that
// shows the operator what is waited for; what the dialog does never depends on it.

#include <cstdint>

namespace sb {

// The dialog's variants: minutes 0..30, seconds 0..59, attack 0..39.
enum class EntryVariant : uint8_t { minutes, seconds, attack };

struct EntryDialogState {
  enum class Stage : uint8_t {
    closed,        // no dialog waits
    first_digit,   // after the first short beep
    second_digit,  // after the second short beep: first_digit holds the digit taken
  };
  Stage stage = Stage::closed;
  EntryVariant variant = EntryVariant::minutes;
  uint8_t first_digit = 0;    // 0..5, in the second_digit stage
  uint8_t highest_digit = 0;  // the highest character taken now, '0'..'9'; 0 while closed

  friend bool operator==(const EntryDialogState&, const EntryDialogState&) = default;
};

}  // namespace sb
