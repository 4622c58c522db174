/*
 * Checks the fixed console screen, then the date and time lines that are written into its top row.
 * The tests draw a mask on a recording platform and read cells back by column and row, both
 * counted from 1. Characters, attributes and the scroll count are checked separately, because a
 * write that runs over the edge can shift the whole screen even when its text is right. The date
 * and time tests draw the mask first, since both lines share row 1 with its "Ido ->" label.
 */
#include "console/screen_mask.h"

#include <gtest/gtest.h>

#include <string>

#include "recording_platform.h"

namespace sb {
namespace {

using testing::screen_text;

// The first string ends up after the V in the banner, the second as the label above the lower
// middle box.
constexpr ConsoleLayout countup_layout{"2.0", " Hatar"};
constexpr ConsoleLayout countdown_layout{"1.2", "Tamadas"};

std::string repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

class ConsoleMask : public ::testing::Test {
 protected:
  void draw(const ConsoleLayout& layout) { draw_console_mask(platform, layout); }
  const TextScreen& screen() const { return platform.screen; }
  testing::RecordingPlatform platform;
};

TEST_F(ConsoleMask, FrameRowsAndBannerFillTheScreenWithoutScrolling) {
  draw(countup_layout);
  // 61 blanks, 6 characters of label and 13 blanks make up the 80 columns, which puts the label in
  // columns 62 to 67 and leaves 68 to 80 for the time.
  EXPECT_EQ(screen_text(screen(), 1, 1, 80), repeat(' ', 61) + "Ido ->" + repeat(' ', 13));
  EXPECT_EQ(screen_text(screen(), 1, 2, 80), "\xC9" + repeat('\xCD', 78) + "\xBB");
  for (int row = 3; row <= 23; ++row) {
    EXPECT_EQ(screen().cell(1, row).character, 0xBA) << row;
    EXPECT_EQ(screen().cell(80, row).character, 0xBA) << row;
  }
  EXPECT_EQ(screen_text(screen(), 1, 24, 80), "\xC8" + repeat('\xCD', 78) + "\xBC");
  const std::string banner = " KVARDEL , PC V2.0";
  // Only 79 columns are compared, as the banner stops short of the corner cell. Its text is 18
  // characters long, so 61 blanks must follow it.
  EXPECT_EQ(screen_text(screen(), 1, 25, 79), banner + repeat(' ', 79 - int(banner.size())));
  EXPECT_EQ(screen().scroll_count(), 0u);
  EXPECT_EQ(screen().attribute(), 0x0F) << "white on black is left in force";
}

TEST_F(ConsoleMask, ColoursPerCell) {
  draw(countup_layout);
  for (int column = 1; column <= 80; ++column) {
    // The low four bits of an attribute are the text colour and the bits above them the
    // background: 0x01 is blue on black, 0x0F white on black and 0x70 black on white.
    EXPECT_EQ(screen().cell(column, 1).attribute, 0x01) << "row 1, column " << column;
    EXPECT_EQ(screen().cell(column, 24).attribute, 0x0F) << "row 24, column " << column;
  }
  for (int column = 1; column <= 79; ++column) {
    EXPECT_EQ(screen().cell(column, 25).attribute, 0x70) << "banner column " << column;
  }
  EXPECT_EQ(screen().cell(80, 25).attribute, TextScreen::start_attribute)
      << "the last cell is never written";
  EXPECT_EQ(screen().cell(41, 5).attribute, 0x0F);
  EXPECT_EQ(screen().cell(30, 20).attribute, 0x0F);
}

TEST_F(ConsoleMask, TheStartBackgroundStaysUnderTheFrameRows) {
  // Set before the mask is drawn, background 1 shows up as the high digit wherever the drawing
  // sets just a text colour: 0x01 turns into 0x11 and 0x0F into 0x1F. The banner and the boxes set
  // a background of their own and so keep 0x70 and 0x0F.
  platform.screen.set_background_colour(1);
  draw(countup_layout);
  EXPECT_EQ(screen().cell(1, 1).attribute, 0x11);
  EXPECT_EQ(screen().cell(5, 10).attribute, 0x1F);
  EXPECT_EQ(screen().cell(1, 25).attribute, 0x70);
  EXPECT_EQ(screen().cell(38, 5).attribute, 0x0F) << "the boxes are drawn white on black";
}

struct MaskText {
  int column;
  int row;
  std::string text;
};

TEST_F(ConsoleMask, BoxesLabelsAndLegendAtTheirPlaces) {
  draw(countup_layout);
  // The small boxes are seven cells wide, five of them inside the frame. The score, period, start
  // and stop boxes share these three strings.
  const std::string small_top = "\xC9" + repeat('\xCD', 5) + "\xBB";
  const std::string small_middle = "\xBA     \xBA";
  const std::string small_bottom = "\xC8" + repeat('\xCD', 5) + "\xBC";
  const MaskText expected[] = {
      {36, 3, "    ORA    "},
      {36, 4, "\xC9" + repeat('\xCD', 9) + "\xBB"},
      {36, 5, "\xBA    :    \xBA"},
      {36, 6, "\xC8" + repeat('\xCD', 9) + "\xBC"},
      {17, 3, " Start "},
      {17, 4, small_top},
      {17, 5, small_middle},
      {17, 6, small_bottom},
      {56, 3, "  Stop "},
      {56, 4, small_top},
      {56, 5, small_middle},
      {56, 6, small_bottom},
      {38, 14, " Hatar"},
      {37, 15, "\xC9" + repeat('\xCD', 7) + "\xBB"},
      {37, 16, "\xBA       \xBA"},
      {37, 17, "\xC8" + repeat('\xCD', 7) + "\xBC"},
      {38, 10, " Felido"},
      {38, 11, small_top},
      {38, 12, small_middle},
      {38, 13, small_bottom},
      {17, 10, " Hazai"},
      {17, 11, small_top},
      {17, 12, small_middle},
      {17, 13, small_bottom},
      {56, 10, " Vendeg"},
      {56, 11, small_top},
      {56, 12, small_middle},
      {56, 13, small_bottom},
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
  // The length of each expected text decides how many cells are read, so its leading and trailing
  // blanks are checked as well.
  for (const MaskText& line : expected) {
    EXPECT_EQ(screen_text(screen(), line.column, line.row, int(line.text.size())), line.text)
        << "(" << line.column << ", " << line.row << ")";
  }
  EXPECT_EQ(screen().cell(41, 5).character, ':');
  // Columns 2 to 79, because columns 1 and 80 hold the frame.
  EXPECT_EQ(screen_text(screen(), 2, 7, 78), repeat(' ', 78)) << "row 7 stays blank";
}

TEST_F(ConsoleMask, EditionsDifferInBannerVersionAndLimitLabel) {
  draw(countdown_layout);
  // One cell more than the 18 of the banner text, to show that a blank follows the version.
  EXPECT_EQ(screen_text(screen(), 1, 25, 19), " KVARDEL , PC V1.2 ");
  EXPECT_EQ(screen_text(screen(), 38, 14, 7), "Tamadas");
}

struct DateCase {
  CalendarDate date;
  std::string line;
};

void PrintTo(const DateCase& row, std::ostream* out) { *out << row.line; }

class DateLine : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateLine, NumbersWithoutPaddingAndTheWeekdayName) {
  testing::RecordingPlatform platform;
  draw_console_mask(platform, countup_layout);
  // The date is set after the mask is drawn, so it can reach the screen only through
  // write_date_line, which takes it from the platform.
  platform.date = GetParam().date;
  write_date_line(platform);
  const std::string& line = GetParam().line;
  EXPECT_EQ(screen_text(platform.screen, 1, 1, int(line.size())), line);
  // The cell after the weekday must still be blank, which catches trailing characters that the
  // comparison of the line itself would miss.
  EXPECT_EQ(platform.screen.cell(int(line.size()) + 1, 1).character, ' ');
  EXPECT_EQ(platform.screen.cell(1, 1).attribute, 0x0F);
}

// The fourth number is the weekday, with 0 for Vasarnap and 6 for Szombat; the seven rows take
// each value once. They also mix months and days of one and two digits, as in 1999.3.7 and
// 2024.12.31. The escape \xA0 ends before the t because t is not a hex digit; a letter from a to f
// there would be read as part of it.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateLine,
    ::testing::Values(DateCase{{1999, 3, 7, 0}, " D\xA0tum: 1999.3.7 -> Vasarnap"},
                      DateCase{{2000, 1, 3, 1}, " D\xA0tum: 2000.1.3 -> Hetfo"},
                      DateCase{{2024, 12, 31, 2}, " D\xA0tum: 2024.12.31 -> Kedd"},
                      DateCase{{2025, 10, 1, 3}, " D\xA0tum: 2025.10.1 -> Szerda"},
                      DateCase{{2026, 12, 24, 4}, " D\xA0tum: 2026.12.24 -> Csutortok"},
                      DateCase{{1999, 5, 28, 5}, " D\xA0tum: 1999.5.28 -> Pentek"},
                      DateCase{{2026, 12, 19, 6}, " D\xA0tum: 2026.12.19 -> Szombat"}));

struct TimeCase {
  WallTime time;
  std::string columns_68_to_80;
};

void PrintTo(const TimeCase& row, std::ostream* out) { *out << row.columns_68_to_80; }

class TimeLine : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeLine, FillsColumns68To80WithoutScrolling) {
  testing::RecordingPlatform platform;
  draw_console_mask(platform, countup_layout);
  write_time_line(platform, GetParam().time);
  EXPECT_EQ(screen_text(platform.screen, 68, 1, 13), GetParam().columns_68_to_80);
  EXPECT_EQ(screen_text(platform.screen, 62, 1, 6), "Ido ->");
  // The text ends in column 80, where a write moves the cursor on to the next row. The scroll
  // count and the corner at the start of row 2 show that nothing spills over.
  EXPECT_EQ(platform.screen.scroll_count(), 0u);
  EXPECT_EQ(screen_text(platform.screen, 1, 2, 1), "\xC9") << "row 2 is not touched";
}

// Each number is right-aligned in two cells between fixed separators, with a blank at both ends: 1
// + 2 + 1 + 2 + 1 + 2 + 1 + 2 + 1 gives the 13 columns. So 9, 5, 7 and 3 read "  9: 5; 7/ 3 ".
INSTANTIATE_TEST_SUITE_P(Times, TimeLine,
                         ::testing::Values(TimeCase{{9, 5, 7, 3}, "  9: 5; 7/ 3 "},
                                           TimeCase{{23, 59, 59, 99}, " 23:59;59/99 "},
                                           TimeCase{{0, 0, 0, 0}, "  0: 0; 0/ 0 "},
                                           TimeCase{{12, 30, 45, 50}, " 12:30;45/50 "}));

}  // namespace
}  // namespace sb
