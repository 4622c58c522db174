#pragma once
// The keys of the PC keyboard that have a name: each with its word in a simulator script and a
// DOS key file, its name for the operator, and the two bytes the BIOS gives for it, the character
// and the key's scan code. A program reads a key with a character as that one byte; a key without
// one as the prefix byte and then its scan code. Every part that names keys or turns them into
// bytes reads this table: the key dispatch and the editions' bindings, the terminal's key mapping
// and key legend, the simulator's script and the recording written as one, the DOS key typist.
// Keys without a name here (letters, digits, Ctrl-letters) are their character.

#include <cstdint>

namespace sb {

// The byte a key without a character gives before its scan code.
inline constexpr uint8_t extended_key_prefix = 0x00;

struct NamedKey {
  const char* word;   // in a script: "space", "F1", "left"
  const char* label;  // for the operator: "space", "F1", "Left"
  uint8_t character;  // extended_key_prefix for a key without one
  uint8_t scan_code;

  constexpr bool extended() const { return character == extended_key_prefix; }
};

inline constexpr NamedKey space_key{"space", "space", 0x20, 0x39};
inline constexpr NamedKey enter_key{"enter", "Enter", 0x0D, 0x1C};
inline constexpr NamedKey f1_key{"F1", "F1", extended_key_prefix, 0x3B};
inline constexpr NamedKey f2_key{"F2", "F2", extended_key_prefix, 0x3C};
inline constexpr NamedKey f3_key{"F3", "F3", extended_key_prefix, 0x3D};
inline constexpr NamedKey f4_key{"F4", "F4", extended_key_prefix, 0x3E};
inline constexpr NamedKey f5_key{"F5", "F5", extended_key_prefix, 0x3F};
inline constexpr NamedKey f6_key{"F6", "F6", extended_key_prefix, 0x40};
inline constexpr NamedKey f7_key{"F7", "F7", extended_key_prefix, 0x41};
inline constexpr NamedKey f8_key{"F8", "F8", extended_key_prefix, 0x42};
inline constexpr NamedKey left_arrow_key{"left", "Left", extended_key_prefix, 0x4B};
inline constexpr NamedKey right_arrow_key{"right", "Right", extended_key_prefix, 0x4D};

// F1 to F8 in order: the function key n is function_keys[n - 1].
inline constexpr NamedKey function_keys[] = {f1_key, f2_key, f3_key, f4_key,
                                             f5_key, f6_key, f7_key, f8_key};

// Every named key.
inline constexpr NamedKey named_keys[] = {space_key, enter_key, f1_key,         f2_key,
                                          f3_key,    f4_key,    f5_key,         f6_key,
                                          f7_key,    f8_key,    left_arrow_key, right_arrow_key};

// The named key without a character that has this scan code, or null.
constexpr const NamedKey* find_extended_key(uint8_t scan_code) {
  for (const NamedKey& key : named_keys) {
    if (key.extended() && key.scan_code == scan_code) return &key;
  }
  return nullptr;
}

// The named key with this character, or null (the prefix byte is no key's character).
constexpr const NamedKey* find_character_key(uint8_t character) {
  for (const NamedKey& key : named_keys) {
    if (!key.extended() && key.character == character) return &key;
  }
  return nullptr;
}

}  // namespace sb
