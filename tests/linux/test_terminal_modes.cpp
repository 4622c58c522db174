// What the terminals decide without a terminal: the single-key mode's flags, the size a layout
// needs, where the board fits, and the notice on a terminal that is too small.

#include <gtest/gtest.h>

#include <string>

#include "curses_terminal.h"
#include "raw_key_terminal.h"

namespace sb {
namespace {

TEST(SingleKeyMode, ReadsEveryByteAtOnceWithoutEchoSignalsOrFlowControl) {
  termios cooked{};
  cooked.c_lflag = ICANON | ECHO | ECHOE | ECHONL | ISIG | IEXTEN | ECHOK;
  cooked.c_iflag = IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT;
  cooked.c_oflag = OPOST | ONLCR;
  cooked.c_cc[VMIN] = 0;
  cooked.c_cc[VTIME] = 5;
  const termios single = single_key_modes(cooked);
  for (tcflag_t off : {ICANON, ECHO, ECHONL, ISIG, IEXTEN}) {
    EXPECT_EQ(single.c_lflag & off, 0u) << off;
  }
  for (tcflag_t off : {IXON, IXOFF, ICRNL, INLCR, IGNCR, ISTRIP}) {
    EXPECT_EQ(single.c_iflag & off, 0u) << off;
  }
  EXPECT_EQ(single.c_cc[VMIN], 1);
  EXPECT_EQ(single.c_cc[VTIME], 0);
  // Output is left alone: the program writes nothing, and the shell's output stays as it was.
  EXPECT_EQ(single.c_oflag, cooked.c_oflag);
  EXPECT_NE(single.c_iflag & BRKINT, 0u);
}

struct Layout {
  CursesLayout layout;
  TerminalSize terminal;
  TerminalSize needed;
  bool board_drawn;
};

void PrintTo(const Layout& row, std::ostream* out) {
  *out << (row.layout.console ? "console" : "no console") << ", board " << row.layout.board_columns
       << "x" << row.layout.board_rows << (row.layout.force_board ? " required" : "")
       << ", terminal " << row.terminal.columns << "x" << row.terminal.rows;
}

class Layouts : public testing::TestWithParam<Layout> {};

TEST_P(Layouts, NeedTheirSizeAndDrawTheBoardWhereItFits) {
  const Layout& c = GetParam();
  const TerminalSize needed = required_size(c.layout);
  EXPECT_EQ(needed.columns, c.needed.columns);
  EXPECT_EQ(needed.rows, c.needed.rows);
  EXPECT_EQ(board_fits(c.layout, c.terminal), c.board_drawn);
}

// The board's drawing of 12 positions with its label: 48 columns, 4 rows.
INSTANTIATE_TEST_SUITE_P(
    Terminals, Layouts,
    testing::Values(
        // The console alone needs 80 x 25; the board comes where the rows are left.
        Layout{{true, false, 48, 4}, {80, 25}, {80, 25}, false},
        Layout{{true, false, 48, 4}, {80, 28}, {80, 25}, false},
        Layout{{true, false, 48, 4}, {80, 29}, {80, 25}, true},
        Layout{{true, false, 48, 4}, {120, 50}, {80, 25}, true},
        // Forced, the board's rows are part of what the terminal needs.
        Layout{{true, true, 48, 4}, {80, 29}, {80, 29}, true},
        // No console (lamp-test shown): the board alone.
        Layout{{false, true, 44, 4}, {44, 4}, {44, 4}, true},
        Layout{{false, true, 44, 4}, {43, 10}, {44, 4}, false},
        // No board at all.
        Layout{{true, false, 0, 0}, {80, 60}, {80, 25}, false}));

struct Hint {
  CursesLayout layout;
  TerminalSize terminal;
  std::string hint;
};

void PrintTo(const Hint& row, std::ostream* out) {
  *out << (row.layout.console ? "console" : "no console") << ", board " << row.layout.board_columns
       << "x" << row.layout.board_rows << (row.layout.force_board ? " required" : "")
       << ", terminal " << row.terminal.columns << "x" << row.terminal.rows;
}

class BoardHints : public testing::TestWithParam<Hint> {};

TEST_P(BoardHints, TellTheSizeThatShowsTheBoardWhereThereIsRoomToSaySo) {
  EXPECT_EQ(board_hint(GetParam().layout, GetParam().terminal), GetParam().hint);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, BoardHints,
    testing::Values(
        Hint{{true, false, 48, 4}, {80, 26}, "The board is drawn here in a terminal of 80 x 29."},
        Hint{{true, false, 48, 4}, {100, 28}, "The board is drawn here in a terminal of 80 x 29."},
        Hint{{true, false, 48, 4}, {80, 25}, ""},   // no row to say it in
        Hint{{true, false, 48, 4}, {80, 29}, ""},   // the board is drawn
        Hint{{true, true, 48, 4}, {80, 27}, ""},    // forced: the size notice says it
        Hint{{false, true, 44, 4}, {80, 27}, ""},   // no console
        Hint{{true, false, 0, 0}, {80, 27}, ""}));  // no board

TEST(TooSmallNotice, SaysBothSizes) {
  std::string text;
  for (const std::string& line : too_small_notice({80, 25}, {60, 20})) text += line + "\n";
  EXPECT_NE(text.find("60 x 20"), std::string::npos) << text;
  EXPECT_NE(text.find("80 x 25"), std::string::npos) << text;
}

}  // namespace
}  // namespace sb
