#include "text_console.h"

#include "dos_calls.h"
#include "real_mode.h"

namespace sb::dos {
namespace {

constexpr uint16_t video_segment = 0xB800;
constexpr uint16_t bios_data_segment = 0x0040;
constexpr uint16_t last_row_offset = 0x0084;  // rows - 1 on EGA and later; 0 on older cards
constexpr uint8_t colour_text_mode = 0x03;
constexpr uint16_t hidden_cursor = 0x2000;

uint16_t cell_offset(uint8_t column, uint8_t row) {
  return static_cast<uint16_t>(((row - 1) * console_columns + (column - 1)) * 2);
}

uint16_t blank_cell(uint8_t attribute) { return static_cast<uint16_t>(attribute << 8 | ' '); }

bool in_colour_text_mode() {
  const VideoState state = get_video_state();
  const uint8_t last_row = far_read8(bios_data_segment, last_row_offset);
  return (state.mode == colour_text_mode || state.mode == 0x02) &&
         state.columns == console_columns && state.page == 0 &&
         (last_row == 0 || last_row == console_rows - 1);
}

}  // namespace

void TextConsole::prepare() {
  if (!in_colour_text_mode()) set_video_mode(colour_text_mode);
  attribute_ = attribute_at_cursor();
  cursor_shape_ = get_cursor_shape();
  set_cursor_shape(hidden_cursor);
  prepared_ = true;
}

void TextConsole::restore() {
  if (!prepared_) return;
  set_cursor_position(static_cast<uint8_t>(column_ - 1), static_cast<uint8_t>(row_ - 1));
  set_cursor_shape(cursor_shape_);
  prepared_ = false;
}

void TextConsole::clear() {
  const uint16_t blank = blank_cell(attribute_);
  for (uint16_t offset = 0; offset < console_columns * console_rows * 2; offset += 2) {
    far_write16(video_segment, offset, blank);
  }
  column_ = 1;
  row_ = 1;
}

void TextConsole::move_cursor(uint8_t column, uint8_t row) {
  column_ = column < 1 ? 1 : (column > console_columns ? console_columns : column);
  row_ = row < 1 ? 1 : (row > console_rows ? console_rows : row);
}

void TextConsole::set_text_colour(uint8_t colour) {
  attribute_ = static_cast<uint8_t>((attribute_ & 0x70) | (colour & 0x0F));
}

void TextConsole::set_background_colour(uint8_t colour) {
  attribute_ = static_cast<uint8_t>((attribute_ & 0x0F) | ((colour % 8) << 4));
}

void TextConsole::write_character(uint8_t cp437) {
  far_write16(video_segment, cell_offset(column_, row_),
              static_cast<uint16_t>(attribute_ << 8 | cp437));
  if (++column_ <= console_columns) return;
  column_ = 1;
  if (++row_ <= console_rows) return;
  row_ = console_rows;
  scroll_up();
}

void TextConsole::write_text(const char* cp437) {
  for (; *cp437 != '\0'; ++cp437) write_character(static_cast<uint8_t>(*cp437));
}

void TextConsole::write_number(int32_t value, uint8_t width) {
  char digits[11];
  uint8_t count = 0;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  const uint8_t length = static_cast<uint8_t>(count + (value < 0 ? 1 : 0));
  for (uint8_t pad = length; pad < width; ++pad) write_character(' ');
  if (value < 0) write_character('-');
  while (count > 0) write_character(static_cast<uint8_t>(digits[--count]));
}

void TextConsole::copy_cells(uint16_t (&cells)[console_rows * console_columns]) {
  for (uint16_t index = 0; index < console_rows * console_columns; ++index) {
    cells[index] = far_read16(video_segment, static_cast<uint16_t>(index * 2));
  }
}

void TextConsole::scroll_up() {
  constexpr uint16_t row_bytes = console_columns * 2;
  constexpr uint16_t screen_bytes = row_bytes * console_rows;
  for (uint16_t offset = row_bytes; offset < screen_bytes; offset += 2) {
    far_write16(video_segment, static_cast<uint16_t>(offset - row_bytes),
                far_read16(video_segment, offset));
  }
  const uint16_t blank = blank_cell(attribute_);
  for (uint16_t offset = screen_bytes - row_bytes; offset < screen_bytes; offset += 2) {
    far_write16(video_segment, offset, blank);
  }
}

}  // namespace sb::dos
