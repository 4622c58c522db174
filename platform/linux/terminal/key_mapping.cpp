#include "terminal/key_mapping.h"

#include <curses.h>

namespace sb {
namespace {

constexpr KeyBytes character(uint8_t code) { return KeyBytes{1, {code, 0}}; }
constexpr KeyBytes extended(uint8_t scan_code) {
  return KeyBytes{2, {extended_key_prefix, scan_code}};
}

constexpr uint8_t scan_f1 = 0x3B;  // F1..F8 follow one by one up to 0x42
constexpr uint8_t scan_left = 0x4B;
constexpr uint8_t scan_right = 0x4D;
constexpr int function_keys = 8;
constexpr uint8_t ctrl_z = 0x1A;

}  // namespace

KeyBytes map_curses_key(int key) {
  // The terminal's Enter arrives as carriage return or, translated, as line feed.
  if (key == '\r' || key == '\n' || key == KEY_ENTER) return character(enter_key);
  if (key > 0 && key <= 0xFF) return character(static_cast<uint8_t>(key));
  // The Linux console's terminal description names Ctrl-Z its suspend key (kspd=^Z), so that
  // curses gives the byte as KEY_SUSPEND there; the keyboard sent Ctrl-Z.
  if (key == KEY_SUSPEND) return character(ctrl_z);
  for (int n = 1; n <= function_keys; ++n) {
    if (key == KEY_F(n)) return extended(static_cast<uint8_t>(scan_f1 + n - 1));
  }
  if (key == KEY_LEFT) return extended(scan_left);
  if (key == KEY_RIGHT) return extended(scan_right);
  return KeyBytes{};
}

}  // namespace sb
