/*
 * Draws the fixed text of the 80-column console and the date and time in its top row. The mask
 * clears the screen, then writes the frame rows in sequence without moving the cursor, so that
 * each full row carries it on to the next. The boxes and labels are then placed over the frame
 * from tables. The date and time share row 1 with the title, so they have to be written after the
 * mask, in the white it leaves in force.
 */
#include "console/screen_mask.h"

namespace sb {
namespace {

constexpr uint8_t screen_columns = 80;
constexpr uint8_t banner_length = 79;  // the last cell of row 25 would scroll the screen
// Rows 3 to 23 are 21 inner rows; with the title row, the two borders and the banner they make 25.
constexpr uint8_t frame_first_inner_row = 3;
constexpr uint8_t frame_last_inner_row = 23;

constexpr char box_top_left = '\xC9';
constexpr char box_horizontal = '\xCD';
constexpr char box_top_right = '\xBB';
constexpr char box_vertical = '\xBA';
constexpr char box_bottom_left = '\xC8';
constexpr char box_bottom_right = '\xBC';

// One line of the mask at its fixed place.
struct MaskLine {
  uint8_t column;
  uint8_t row;
  const char* text;
};

// Seven cells wide with five blank ones inside: in the box at column 17 a score of width 3 written
// at column 19 sits in the middle.
constexpr const char* small_box_top = "\xC9\xCD\xCD\xCD\xCD\xCD\xBB";
constexpr const char* small_box_middle = "\xBA     \xBA";
constexpr const char* small_box_bottom = "\xC8\xCD\xCD\xCD\xCD\xCD\xBC";

// The boxes above the limit label, in drawing order.
constexpr MaskLine upper_boxes[] = {
    {36, 3, "    ORA    "},       {36, 4, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB"},
    {36, 5, "\xBA    :    \xBA"}, {36, 6, "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC"},
    {17, 3, " Start "},           {17, 4, small_box_top},
    {17, 5, small_box_middle},    {17, 6, small_box_bottom},
    {56, 3, "  Stop "},           {56, 4, small_box_top},
    {56, 5, small_box_middle},    {56, 6, small_box_bottom},
};

// The label's text differs between layouts, so only its place is fixed here, and it is drawn
// between the two tables.
constexpr uint8_t limit_label_column = 38;
constexpr uint8_t limit_label_row = 14;

// The limit box and everything after it, in drawing order.
constexpr MaskLine lower_boxes[] = {
    {37, 15, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB"},
    {37, 16, "\xBA       \xBA"},
    {37, 17, "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC"},
    {38, 10, " Felido"},
    {38, 11, small_box_top},
    {38, 12, small_box_middle},
    {38, 13, small_box_bottom},
    {17, 10, " Hazai"},
    {17, 11, small_box_top},
    {17, 12, small_box_middle},
    {17, 13, small_box_bottom},
    {56, 10, " Vendeg"},
    {56, 11, small_box_top},
    {56, 12, small_box_middle},
    {56, 13, small_box_bottom},
    {18, 14, "Fault"},
    {18, 15, "\xC9\xCD\xCD\xCD\xBB"},
    {18, 16, "\xBA   \xBA"},
    {18, 17, "\xC8\xCD\xCD\xCD\xBC"},
    {57, 14, "Fault"},
    {57, 15, "\xC9\xCD\xCD\xCD\xBB"},
    {57, 16, "\xBA   \xBA"},
    {57, 17, "\xC8\xCD\xCD\xCD\xBC"},
    {30, 20, "F1      +1 pont      F5"},
    {30, 21, "F2      +2 pont      F6"},
    {30, 22, "F3      -1 pont      F7"},
    {30, 23, "F4       Fault       F8"},
};

// Index 0 is Sunday, so the platform's weekday must count from there and stay within 0 to 6.
constexpr const char* weekday_names[7] = {"Vasarnap",  "Hetfo",  "Kedd",   "Szerda",
                                          "Csutortok", "Pentek", "Szombat"};

// A row of the screen built in place: a first character, a fill, a last character.
struct RowText {
  // The extra cell stays zero from the initialiser and ends the string, since write_text is given
  // no length.
  char cells[screen_columns + 1] = {};
};

RowText bordered_row(char first, char fill, char last) {
  RowText row;
  row.cells[0] = first;
  // The fill stops at index 78, which leaves index 79 for the last character.
  for (uint8_t column = 1; column + 1 < screen_columns; ++column) row.cells[column] = fill;
  row.cells[screen_columns - 1] = last;
  return row;
}

RowText title_row() {
  RowText row = bordered_row(' ', ' ', ' ');
  constexpr const char title[] = "Ido ->";
  // Index 61 is screen column 62, so the six characters end at column 67, right before the time of
  // day at column 68.
  for (uint8_t index = 0; title[index] != '\0'; ++index) row.cells[61 + index] = title[index];
  return row;
}

RowText banner_row(const char* version) {
  RowText row;
  uint8_t length = 0;
  const char* const parts[] = {" KVARDEL , PC V", version};
  for (const char* text : parts) {
    // A version too long for the row is cut here, and a short one is padded with blanks below.
    // Either way index 79 stays zero and ends the text after 79 cells.
    for (; *text != '\0' && length < banner_length; ++text) row.cells[length++] = *text;
  }
  while (length < banner_length) row.cells[length++] = ' ';
  return row;
}

void write_at(Platform& platform, const MaskLine& line) {
  platform.move_cursor(line.column, line.row);
  platform.write_text(line.text);
}

void draw_frame_rows(Platform& platform) {
  platform.set_text_colour(colour_blue);
  platform.write_text(title_row().cells);
  platform.set_text_colour(colour_white);
  platform.write_text(bordered_row(box_top_left, box_horizontal, box_top_right).cells);
  // Built once and written for each inner row, as these rows are all alike.
  const RowText inner = bordered_row(box_vertical, ' ', box_vertical);
  for (uint8_t row = frame_first_inner_row; row <= frame_last_inner_row; ++row) {
    platform.write_text(inner.cells);
  }
  platform.write_text(bordered_row(box_bottom_left, box_horizontal, box_bottom_right).cells);
}

}  // namespace

void draw_console_mask(Platform& platform, const ConsoleLayout& layout) {
  platform.clear_screen();
  draw_frame_rows(platform);
  // The banner has to follow the frame directly, while the cursor still stands at the start of row
  // 25. Both colours are put back before the boxes are drawn.
  platform.set_text_colour(colour_black);
  platform.set_background_colour(colour_white);
  platform.write_text(banner_row(layout.banner_version).cells);
  platform.set_background_colour(colour_black);
  platform.set_text_colour(colour_white);
  for (const MaskLine& line : upper_boxes) write_at(platform, line);
  write_at(platform, {limit_label_column, limit_label_row, layout.limit_label});
  for (const MaskLine& line : lower_boxes) write_at(platform, line);
}

void write_date_line(Platform& platform) {
  const CalendarDate date = platform.read_date();
  platform.move_cursor(1, 1);
  platform.write_text(" D\xA0tum: ");
  platform.write_number(date.year, 0);
  platform.write_character('.');
  platform.write_number(date.month, 0);
  platform.write_character('.');
  platform.write_number(date.day, 0);
  platform.write_text(" -> ");
  platform.write_text(weekday_names[date.weekday]);
}

void write_time_line(Platform& platform, const WallTime& time) {
  // The text takes 13 cells: four numbers of width 2, three separators and a blank at each end. It
  // fills columns 68 to 80 and so covers the previous time without clearing.
  platform.move_cursor(68, 1);
  platform.write_character(' ');
  platform.write_number(time.hour, 2);
  platform.write_character(':');
  platform.write_number(time.minute, 2);
  platform.write_character(';');
  platform.write_number(time.second, 2);
  platform.write_character('/');
  platform.write_number(time.hundredths, 2);
  platform.write_character(' ');
}

}  // namespace sb
