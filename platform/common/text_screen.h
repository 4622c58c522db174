#pragma once
// An 80 x 25 text screen of code page 437 characters and attribute bytes, following the screen
// operations of the platform interface exactly. Both host platforms keep their screen in one.

#include <array>
#include <cstdint>

namespace sb {

inline constexpr int screen_columns = 80;
inline constexpr int screen_rows = 25;

struct ScreenCell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;  // foreground in bits 0..3, background in bits 4..6
  friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

using ScreenCells = std::array<std::array<ScreenCell, screen_columns>, screen_rows>;

class TextScreen {
 public:
  // Light grey on black: the attribute of a console whose start state is not known.
  static constexpr uint8_t start_attribute = 0x07;

  void clear();
  void move_cursor(int column, int row);  // 1-based; clamped to the screen
  void set_text_colour(uint8_t colour);
  void set_background_colour(uint8_t colour);
  void write_character(uint8_t cp437);
  void write_text(const char* cp437);
  void write_number(int32_t value, uint8_t width);

  const ScreenCells& cells() const { return cells_; }
  const ScreenCell& cell(int column, int row) const { return cells_[row - 1][column - 1]; }
  int cursor_column() const { return column_; }
  int cursor_row() const { return row_; }
  uint8_t attribute() const { return attribute_; }
  // How often a write past the last cell scrolled the screen up by a row.
  uint32_t scroll_count() const { return scrolls_; }

 private:
  void scroll_up();

  ScreenCells cells_{};
  int column_ = 1;
  int row_ = 1;
  uint8_t attribute_ = start_attribute;
  uint32_t scrolls_ = 0;
};

// The Unicode code point of a code page 437 character.
char32_t cp437_to_unicode(uint8_t cp437);

// Appends the UTF-8 form of a code point to out, returns the new end. out needs 4 bytes.
char* append_utf8(char32_t code_point, char* out);

}  // namespace sb
