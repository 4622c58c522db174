#pragma once
// Terminal keys in the keyboard's byte form (runtime/key_table.h): a character key gives its code,
// a key without a character gives the prefix and its scan code, any other key nothing.

#include <cstdint>

namespace sb {

struct KeyBytes {
  uint8_t count = 0;  // 0: the key gives nothing
  uint8_t bytes[2] = {0, 0};
};

// A key as curses' getch returns it (with keypad on).
KeyBytes map_curses_key(int key);

}  // namespace sb
