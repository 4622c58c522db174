#include "terminal/key_mapping.h"

#include <curses.h>

#include <iterator>

#include "runtime/key_table.h"

namespace sb {
namespace {

constexpr KeyBytes character(uint8_t code) { return KeyBytes{1, {code, 0}}; }

constexpr uint8_t ctrl_z = 0x1A;

constexpr KeyBytes bytes_of(const NamedKey& key) {
  if (!key.extended()) return character(key.character);
  return KeyBytes{2, {extended_key_prefix, key.scan_code}};
}

}  // namespace

KeyBytes map_curses_key(int key) {
  // The terminal's Enter arrives as carriage return or, translated, as line feed.
  if (key == '\r' || key == '\n' || key == KEY_ENTER) return bytes_of(enter_key);
  if (key > 0 && key <= 0xFF) return character(static_cast<uint8_t>(key));
  // The Linux console's terminal description names Ctrl-Z its suspend key (kspd=^Z), so that
  // curses gives the byte as KEY_SUSPEND there; the keyboard sent Ctrl-Z.
  if (key == KEY_SUSPEND) return character(ctrl_z);
  for (int n = 1; n <= static_cast<int>(std::size(function_keys)); ++n) {
    if (key == KEY_F(n)) return bytes_of(function_keys[n - 1]);
  }
  if (key == KEY_LEFT) return bytes_of(left_arrow_key);
  if (key == KEY_RIGHT) return bytes_of(right_arrow_key);
  return KeyBytes{};
}

}  // namespace sb
