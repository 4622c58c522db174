#pragma once
// The 80 x 25 colour text screen, written straight into the video memory at B800:0000: one
// code page 437 character and one attribute byte per cell, 160 bytes a row. A cursor of its own
// says where the next write goes; writes wrap from column 80 to the next row, and past the last
// cell the screen scrolls up by a row as the BIOS would scroll it.

#include <cstdint>

namespace sb::dos {

inline constexpr uint8_t console_columns = 80;
inline constexpr uint8_t console_rows = 25;

class TextConsole {
 public:
  // Main context, before the first write: puts the display into 80 x 25 colour text where it is
  // in another mode, hides the blinking hardware cursor and takes the attribute under it as the
  // current one.
  void prepare();
  // Main context, at the end: the hardware cursor back where the next write would go, visible.
  void restore();

  void clear();
  void move_cursor(uint8_t column, uint8_t row);  // 1-based; held to the screen
  void set_text_colour(uint8_t colour);
  void set_background_colour(uint8_t colour);
  void write_character(uint8_t cp437);
  void write_text(const char* cp437);
  void write_number(int32_t value, uint8_t width);

  // Every cell as the video memory holds it, row by row: the character in the low byte, the
  // attribute in the high byte.
  static void copy_cells(uint16_t (&cells)[console_rows * console_columns]);

 private:
  void scroll_up();

  uint8_t column_ = 1;
  uint8_t row_ = 1;
  uint8_t attribute_ = 0x07;
  uint16_t cursor_shape_ = 0;
  bool prepared_ = false;
};

}  // namespace sb::dos
