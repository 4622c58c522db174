#pragma once
// The console's fixed parts: the mask drawn once at start-up, the date line written once after
// it, and the time of day rewritten on every tick. Texts are code page 437 bytes.

#include "runtime/platform.h"

namespace sb {

// What the editions' masks differ in.
struct ConsoleLayout {
  const char* banner_version;  // "1.2", "2.0", "2.2"
  const char* limit_label;     // the label at (38, 14): "Tamadas" or " Hatar"
};

inline constexpr uint8_t colour_black = 0;
inline constexpr uint8_t colour_blue = 1;
inline constexpr uint8_t colour_green = 2;
inline constexpr uint8_t colour_red = 4;
inline constexpr uint8_t colour_white = 15;

// Clears the screen, writes the frame rows, the banner, the boxes, their labels and the key
// legend. Leaves white on black in force.
void draw_console_mask(Platform& platform, const ConsoleLayout& layout);

// At (1, 1): " Dátum: year.month.day -> weekday".
void write_date_line(Platform& platform);

// At (68, 1): " hh:mm;ss/cc ", each number in width 2.
void write_time_line(Platform& platform, const WallTime& time);

}  // namespace sb
