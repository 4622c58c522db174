/*
 * Models a text console as a grid of cells, a 1-based cursor and a current attribute. Text and
 * numbers go through write_character, which alone advances the cursor and starts a scroll, and the
 * cursor stays inside the grid between calls.
 */
#include "text_screen.h"

namespace sb {

void TextScreen::clear() {
  for (auto& row : cells_) row.fill(ScreenCell{' ', attribute_});
  column_ = 1;
  row_ = 1;
}

void TextScreen::move_cursor(int column, int row) {
  column_ = column < 1 ? 1 : (column > screen_columns ? screen_columns : column);
  row_ = row < 1 ? 1 : (row > screen_rows ? screen_rows : row);
}

void TextScreen::set_text_colour(uint8_t colour) {
  attribute_ = static_cast<uint8_t>((attribute_ & 0x70) | (colour & 0x0F));
}

void TextScreen::set_background_colour(uint8_t colour) {
  // Colours from 8 up wrap, so 9 gives background 1; bit 7 stays clear.
  attribute_ = static_cast<uint8_t>((attribute_ & 0x0F) | ((colour % 8) << 4));
}

void TextScreen::write_character(uint8_t cp437) {
  cells_[row_ - 1][column_ - 1] = ScreenCell{cp437, attribute_};
  // The wrap happens at once: writing column 80 of row 25 scrolls before another character
  // arrives.
  if (++column_ <= screen_columns) return;
  column_ = 1;
  if (++row_ <= screen_rows) return;
  // Past the last cell the text console scrolls everything up by one row.
  row_ = screen_rows;
  scroll_up();
}

void TextScreen::write_text(const char* cp437) {
  for (; *cp437 != '\0'; ++cp437) write_character(static_cast<uint8_t>(*cp437));
}

void TextScreen::write_number(int32_t value, uint8_t width) {
  // Digits are collected last first and written in reverse. The longest value, -2147483648, takes
  // 11 places.
  char digits[12];
  int count = 0;
  const bool negative = value < 0;
  // In 32 bits, the smallest value too: a host without 64-bit division can run it.
  uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits[count++] = '-';
  // The sign counts towards the width, so -5 in width 4 gets two spaces; longer numbers are not
  // cut.
  for (int pad = count; pad < width; ++pad) write_character(' ');
  while (count > 0) write_character(static_cast<uint8_t>(digits[--count]));
}

void TextScreen::scroll_up() {
  // Going downwards, each row is copied before it is overwritten.
  for (int row = 1; row < screen_rows; ++row) cells_[row - 1] = cells_[row];
  cells_[screen_rows - 1].fill(ScreenCell{' ', attribute_});
  ++scrolls_;
}

}  // namespace sb
