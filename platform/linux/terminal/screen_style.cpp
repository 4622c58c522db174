#include "terminal/screen_style.h"

#include <curses.h>

namespace sb {
namespace {

// The PC palette runs blue-green-red in bits 0..2; curses runs red-green-blue.
constexpr short curses_of_pc[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
constexpr int backgrounds = 8;
constexpr int bright_bit = 8;

// Pair numbers: 1 + foreground * 8 + background for 16 colours. On 8 colours the pairs are
// foreground * 8 + background, so that they fit the 64 pairs of terminals like tmux's "screen";
// black on black then falls on pair 0, the terminal's own colours.
short pair_number(int foreground, int background, ColourDepth depth) {
  const int first = depth == ColourDepth::sixteen ? 1 : 0;
  return static_cast<short>(first + foreground * backgrounds + background);
}

}  // namespace

short curses_colour(uint8_t palette_index, ColourDepth depth) {
  const short base = curses_of_pc[palette_index & 7];
  if (depth == ColourDepth::sixteen && (palette_index & bright_bit) != 0) {
    return static_cast<short>(base + bright_bit);
  }
  return base;
}

ColourDepth colour_depth_for(int colours, int colour_pairs) {
  if (colours >= 16 && colour_pairs > 16 * backgrounds) return ColourDepth::sixteen;
  if (colours >= 8 && colour_pairs >= 8 * backgrounds) return ColourDepth::eight;
  return ColourDepth::monochrome;
}

CellStyle style_of(uint8_t attribute, ColourDepth depth) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  CellStyle style;
  switch (depth) {
    case ColourDepth::sixteen: style.pair = pair_number(foreground, background, depth); break;
    case ColourDepth::eight:
      style.pair = pair_number(foreground & 7, background, depth);
      style.bold = (foreground & bright_bit) != 0;
      break;
    case ColourDepth::monochrome:
      style.bold = (foreground & bright_bit) != 0;
      style.reverse = background != 0;
      break;
  }
  return style;
}

void init_colour_pairs(ColourDepth depth) {
  if (depth == ColourDepth::monochrome) return;
  const int foregrounds = depth == ColourDepth::sixteen ? 16 : 8;
  for (int foreground = 0; foreground < foregrounds; ++foreground) {
    for (int background = 0; background < backgrounds; ++background) {
      const short pair = pair_number(foreground, background, depth);
      if (pair == 0) continue;
      init_pair(pair, curses_colour(static_cast<uint8_t>(foreground), depth),
                curses_colour(static_cast<uint8_t>(background), depth));
    }
  }
}

}  // namespace sb
