// Attribute bytes as curses styles on terminals of each colour depth.

#include <curses.h>
#include <gtest/gtest.h>

#include "terminal/screen_style.h"

namespace sb {
namespace {

// Checks three conversions behind the screen's colours: a palette number to a curses colour, an
// attribute byte to a colour pair with bold and reverse, and a terminal's colour and pair counts
// to a depth. Each check is a table of rows fed to one parameterised test, and a row holds the
// inputs followed by the expected result. The depth from the third conversion is an input of the
// other two, so the pair limits in its table have to agree with the pair numbers expected in the
// attribute table.
struct Colour {
  uint8_t palette;
  ColourDepth depth;
  short curses;
};

// GoogleTest finds this overload through the row's namespace and uses it to name the row in a
// failure. The int{} matters: a uint8_t would be streamed as a character, not as a number.
void PrintTo(const Colour& row, std::ostream* out) {
  *out << "palette " << int{row.palette} << " at depth " << static_cast<int>(row.depth);
}

class PaletteColours : public testing::TestWithParam<Colour> {};

TEST_P(PaletteColours, MapTheIbmOrderOntoCurses) {
  EXPECT_EQ(curses_colour(GetParam().palette, GetParam().depth), GetParam().curses);
}

// The two orders swap red and blue: the palette has blue in bit 0 and red in bit 2, curses the
// reverse. Palette 9 is 8 + 1, so it becomes COLOR_BLUE + 8 with sixteen colours; palette 12 is 8
// + 4, and with eight colours the 8 is dropped, which leaves COLOR_RED.
INSTANTIATE_TEST_SUITE_P(Palette, PaletteColours,
                         testing::Values(Colour{0, ColourDepth::sixteen, COLOR_BLACK},
                                         Colour{1, ColourDepth::sixteen, COLOR_BLUE},
                                         Colour{2, ColourDepth::sixteen, COLOR_GREEN},
                                         Colour{3, ColourDepth::sixteen, COLOR_CYAN},
                                         Colour{4, ColourDepth::sixteen, COLOR_RED},
                                         Colour{5, ColourDepth::sixteen, COLOR_MAGENTA},
                                         Colour{6, ColourDepth::sixteen, COLOR_YELLOW},
                                         Colour{7, ColourDepth::sixteen, COLOR_WHITE},
                                         Colour{9, ColourDepth::sixteen, COLOR_BLUE + 8},
                                         Colour{15, ColourDepth::sixteen, COLOR_WHITE + 8},
                                         // Eight colours have no bright half: bold stands for it.
                                         Colour{15, ColourDepth::eight, COLOR_WHITE},
                                         Colour{12, ColourDepth::eight, COLOR_RED}));

struct Style {
  uint8_t attribute;
  ColourDepth depth;
  short pair;
  bool bold;
  bool reverse;
};

void PrintTo(const Style& row, std::ostream* out) {
  *out << "attribute " << int{row.attribute} << " at depth " << static_cast<int>(row.depth);
}

class AttributeStyles : public testing::TestWithParam<Style> {};

TEST_P(AttributeStyles, GiveThePairAndTheAttributes) {
  const CellStyle style = style_of(GetParam().attribute, GetParam().depth);
  EXPECT_EQ(style.pair, GetParam().pair);
  EXPECT_EQ(style.bold, GetParam().bold);
  EXPECT_EQ(style.reverse, GetParam().reverse);
}

// The low four bits are the foreground and the next three the background. So 0xF4 gives foreground
// 4 and background 7, pair 1 + 32 + 7 = 40. The offset of 1 belongs to sixteen colours only: 0x70
// is pair 8 there but pair 7 with eight colours.
INSTANTIATE_TEST_SUITE_P(
    Attributes, AttributeStyles,
    testing::Values(
        // 16 colours: pair 1 + foreground * 8 + background, never bold.
        Style{0x0F, ColourDepth::sixteen, 1 + 15 * 8, false, false},  // white on black
        Style{0x70, ColourDepth::sixteen, 1 + 7, false, false},       // black on light grey
        Style{0x02, ColourDepth::sixteen, 1 + 2 * 8, false, false},   // green blocks
        // The blink bit is not a background colour.
        Style{0xF4, ColourDepth::sixteen, 1 + 4 * 8 + 7, false, false},
        // 8 colours: the bright foregrounds in bold on the base colour's pair.
        Style{0x0F, ColourDepth::eight, 7 * 8, true, false},
        Style{0x07, ColourDepth::eight, 7 * 8, false, false},
        Style{0x70, ColourDepth::eight, 7, false, false},
        Style{0x0C, ColourDepth::eight, 4 * 8, true, false},
        // Monochrome: bold for bright, reverse for any background.
        Style{0x0F, ColourDepth::monochrome, 0, true, false},
        Style{0x70, ColourDepth::monochrome, 0, false, true},
        Style{0x07, ColourDepth::monochrome, 0, false, false}));

struct Depth {
  int colours;
  int pairs;
  ColourDepth depth;
};

void PrintTo(const Depth& row, std::ostream* out) {
  *out << row.colours << " colours, " << row.pairs << " pairs";
}

class TerminalDepths : public testing::TestWithParam<Depth> {};

TEST_P(TerminalDepths, UseOnlyThePairsTheTerminalHas) {
  EXPECT_EQ(colour_depth_for(GetParam().colours, GetParam().pairs), GetParam().depth);
}

// The limits follow from the highest pair numbers. With sixteen colours that is 1 + 15 * 8 + 7 =
// 128, and as pairs count from 0 the terminal must have 129. With eight colours it is 7 * 8 + 7 =
// 63, so 64 pairs are just enough and 63 drop the terminal to monochrome.
INSTANTIATE_TEST_SUITE_P(Terminals, TerminalDepths,
                         testing::Values(Depth{256, 65536, ColourDepth::sixteen},
                                         Depth{16, 256, ColourDepth::sixteen},
                                         Depth{16, 128, ColourDepth::eight},  // 129 needed
                                         Depth{8, 64, ColourDepth::eight},    // tmux's "screen"
                                         Depth{8, 63, ColourDepth::monochrome},
                                         Depth{0, 0, ColourDepth::monochrome}));

}  // namespace
}  // namespace sb
