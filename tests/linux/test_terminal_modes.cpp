// What the terminals decide without a terminal: the single-key mode's flags, the size a layout
// needs, where the board fits, the notice on a terminal that is too small, what the rows below
// the console hold and what the title says of what has no row.

#include <gtest/gtest.h>

#include <string>

#include "terminal/curses_terminal.h"
#include "terminal/raw_key_terminal.h"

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

CursesLayout shape(bool console, bool force_board, int board_columns, int board_rows) {
  CursesLayout layout;
  layout.console = console;
  layout.force_board = force_board;
  layout.board_columns = board_columns;
  layout.board_rows = board_rows;
  return layout;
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
        Layout{shape(true, false, 48, 4), {80, 25}, {80, 25}, false},
        Layout{shape(true, false, 48, 4), {80, 28}, {80, 25}, false},
        Layout{shape(true, false, 48, 4), {80, 29}, {80, 25}, true},
        Layout{shape(true, false, 48, 4), {120, 50}, {80, 25}, true},
        // Forced, the board's rows are part of what the terminal needs.
        Layout{shape(true, true, 48, 4), {80, 29}, {80, 29}, true},
        // No console (lamp-test shown): the board alone.
        Layout{shape(false, true, 44, 4), {44, 4}, {44, 4}, true},
        Layout{shape(false, true, 44, 4), {43, 10}, {44, 4}, false},
        // No board at all.
        Layout{shape(true, false, 0, 0), {80, 60}, {80, 25}, false}));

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
    testing::Values(Hint{shape(true, false, 48, 4),
                         {80, 26},
                         "The board is drawn here in a terminal of 80 x 29."},
                    Hint{shape(true, false, 48, 4),
                         {100, 28},
                         "The board is drawn here in a terminal of 80 x 29."},
                    Hint{shape(true, false, 48, 4), {80, 25}, ""},  // no row to say it in
                    Hint{shape(true, false, 48, 4), {80, 29}, ""},  // the board is drawn
                    Hint{
                        shape(true, true, 48, 4), {80, 27}, ""},  // forced: the size notice says it
                    Hint{shape(false, true, 44, 4), {80, 27}, ""},   // no console
                    Hint{shape(true, false, 0, 0), {80, 27}, ""}));  // no board

TEST(TooSmallNotice, SaysBothSizes) {
  std::string text;
  for (const std::string& line : too_small_notice({80, 25}, {60, 20})) text += line + "\n";
  EXPECT_NE(text.find("60 x 20"), std::string::npos) << text;
  EXPECT_NE(text.find("80 x 25"), std::string::npos) << text;
}

const std::string failure =
    "port ppdev:/dev/parport0: 12 accesses failed (the last: No such device)";
const std::string dialog = "Entering the minutes (00 to 30, key p): __ type the first digit";

struct RowsCase {
  const char* what;
  CursesLayout layout;
  TerminalSize terminal;
  bool board;
  std::vector<std::string> hidden;
};

void PrintTo(const RowsCase& row, std::ostream* out) { *out << row.what; }

class RowsBelow : public testing::TestWithParam<RowsCase> {};

// The rows there are below the console: the board where it fits in rows and columns (always
// where the size counts it), the dialog and the live notice named where they find no row.
TEST_P(RowsBelow, TakeTheRowsUnderTheConsoleOnly) {
  const RowsCase& c = GetParam();
  CursesLayout layout = c.layout;
  layout.legend = {"space start/stop clock", "x end the program"};
  const NoticeLines notices{dialog, {"web view: http://127.0.0.1:8080/"}, {failure}, {}};
  const BelowConsoleRows rows = rows_below(layout, notices, c.terminal);
  EXPECT_EQ(rows.board, c.board);
  EXPECT_EQ(rows.hidden, c.hidden);
  const int used = static_cast<int>(rows.above_board.size() + rows.below_board.size()) +
                   (rows.board ? layout.board_rows : 0);
  EXPECT_LE(used, c.terminal.rows - (layout.console ? 25 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RowsBelow,
    testing::Values(
        RowsCase{"console_at_80x25", shape(true, false, 55, 8), {80, 25}, false, {dialog, failure}},
        RowsCase{"console_at_80x27", shape(true, false, 55, 8), {80, 27}, false, {}},
        RowsCase{"console_at_80x34", shape(true, false, 55, 8), {80, 34}, true, {failure}},
        RowsCase{"console_at_80x35", shape(true, false, 55, 8), {80, 35}, true, {}},
        RowsCase{
            "board_required_at_80x33", shape(true, true, 55, 8), {80, 33}, true, {dialog, failure}},
        RowsCase{"board_wider_than_the_terminal", shape(true, false, 120, 8), {80, 40}, false, {}},
        RowsCase{"no_console_the_board_always",
                 shape(false, true, 44, 8),
                 {44, 9},
                 true,
                 {dialog, failure}}),
    [](const testing::TestParamInfo<RowsCase>& param) { return std::string(param.param.what); });

TEST(HiddenTitle, NamesTheProgramAndWhatHasNoRowWithoutControlCharacters) {
  EXPECT_EQ(hidden_title("countup-console", {}), "countup-console");
  EXPECT_EQ(hidden_title("countup-console", {dialog, failure}),
            "countup-console: " + dialog + " | " + failure);
  // ESC, BEL and the C1 string terminator (U+009C) could end the title early or start a sequence
  // of the terminal's own; other characters stay.
  EXPECT_EQ(hidden_title("countup-console", {"match file /tmp/a\x1b]2;x\x07"
                                             "b: cannot write",
                                             "Kecskem\u00e9ti\u009c"}),
            "countup-console: match file /tmp/a]2;xb: cannot write | Kecskem\u00e9ti");
}

}  // namespace
}  // namespace sb
