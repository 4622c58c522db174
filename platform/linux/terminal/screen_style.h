#pragma once
// How a text-screen attribute byte is shown by curses: 16 colours where the terminal has them,
// 8 colours with bold for the bright foregrounds, or monochrome.

#include <cstdint>

namespace sb {

enum class ColourDepth : uint8_t { monochrome, eight, sixteen };

struct CellStyle {
  short pair = 0;        // the colour pair, set up by init_colour_pairs
  bool bold = false;     // the bright half of the palette on an 8-colour terminal
  bool reverse = false;  // a background on a monochrome terminal
};

// The palette index of the text screen (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey, 8..15 their bright forms) as a curses colour number.
short curses_colour(uint8_t palette_index, ColourDepth depth);

// The depth a terminal with this many colours and colour pairs can show.
ColourDepth colour_depth_for(int colours, int colour_pairs);

CellStyle style_of(uint8_t attribute, ColourDepth depth);

// Defines every pair that style_of hands out. Call after start_color.
void init_colour_pairs(ColourDepth depth);

}  // namespace sb
