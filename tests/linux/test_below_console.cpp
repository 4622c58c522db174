// What goes on the rows below the console, for the rows and columns there are: texts wrapped and
// never cut, each item whole or left out, the dialog and the board first, and what finds no row
// named for the terminal to tell another way.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/below_console.h"

namespace sb {
namespace {

using Lines = std::vector<std::string>;

int width_of(const std::string& line) {
  int count = 0;
  for (char byte : line) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// The characters of a text but its blanks: what wrapping must keep, in its order.
std::string without_blanks(const std::string& text) {
  std::string kept;
  for (char c : text) {
    if (c != ' ') kept += c;
  }
  return kept;
}

// The words of wrapped lines, put back together with single blanks.
std::string rejoined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    if (!text.empty()) text += ' ';
    text += line.substr(first);
  }
  return text;
}

const std::string long_note =
    "match NOT saved since 20:31:05: cannot write /home/operator/matches/court1.match.tmp: No "
    "space left on device; the file keeps the match of 20:31:05";

TEST(WrapText, ANoteLongerThanTheTerminalIsWrappedWhole) {
  EXPECT_EQ(rejoined(wrap_text(long_note, 80)), long_note) << "broken at blanks only";
  for (int columns : {80, 40, 17}) {
    SCOPED_TRACE(columns);
    const Lines lines = wrap_text(long_note, columns);
    EXPECT_GT(lines.size(), 1u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(width_of(lines[i]), columns) << lines[i];
      if (i > 0) {
        EXPECT_EQ(lines[i].rfind("  ", 0), 0u) << "continuation indented: " << lines[i];
      }
    }
    std::string all;
    for (const std::string& line : lines) all += line;
    EXPECT_EQ(without_blanks(all), without_blanks(long_note));
  }
}

TEST(WrapText, AWordLongerThanALineIsBrokenAndKeptWhole) {
  const std::string path = "/" + std::string(100, 'a') + "/court1.match";
  const Lines lines = wrap_text("cannot write " + path, 40);
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LE(width_of(line), 40) << line;
    joined += line;
  }
  EXPECT_EQ(without_blanks(joined), "cannotwrite" + path);
  EXPECT_EQ(lines.front(), "cannot write") << "the long word begins a line of its own";
}

TEST(WrapText, CountsCharactersNotBytes) {
  const std::string text = "Kecskeméti Újpesti Győri Pécsi Szegedi Debreceni";
  const Lines lines = wrap_text(text, 20);
  for (const std::string& line : lines) EXPECT_LE(width_of(line), 20) << line;
  EXPECT_EQ(lines.front(), "Kecskeméti Újpesti");
  EXPECT_EQ(wrap_text("short", 80), Lines{"short"});
}

TEST(LegendLines, PutsEveryEntryOnLinesOfTheWidth) {
  const Lines entries = {"space start/stop clock", "p set minutes", "m set seconds",
                         "f next period",          "F1 home +1",    "x end the program"};
  const Lines lines = legend_lines(entries, 40);
  EXPECT_EQ(lines.front().rfind("Keys:", 0), 0u);
  std::string all;
  for (const std::string& line : lines) {
    EXPECT_LE(width_of(line), 40) << line;
    all += line + "\n";
  }
  for (const std::string& entry : entries) EXPECT_NE(all.find(entry), std::string::npos) << entry;
}

BelowConsoleItems everything() {
  BelowConsoleItems items;
  items.dialog = "Entering the minutes (00 to 30, key p): 2_ type the second digit, 0 to 9.";
  items.board_rows = 7;
  items.board_hint = "The board is drawn here in a terminal of 80 x 32.";
  items.live = {"feed down: 127.0.0.1:1: connection refused; trying again in 2 s; 3 events wait"};
  items.notes = {
      "web view: http://127.0.0.1:8080/ (read-only; ?transparent=1 for a transparent "
      "background)"};
  items.legend_entries = {"space start/stop clock", "p set minutes", "x end the program"};
  return items;
}

// At 80 x 25 there is no row: the dialog and the live notices are named for another way.
TEST(BelowConsole, WithoutARowEverythingLiveIsHidden) {
  const BelowConsoleRows laid = lay_out_below_console(everything(), 0, 80);
  EXPECT_TRUE(laid.above_board.empty());
  EXPECT_TRUE(laid.below_board.empty());
  EXPECT_FALSE(laid.board);
  EXPECT_EQ(laid.hidden, (Lines{everything().dialog, everything().live[0]}));
}

TEST(BelowConsole, WithRoomForAllEachComesInItsPlace) {
  const BelowConsoleItems items = everything();
  const BelowConsoleRows laid = lay_out_below_console(items, 30, 80);
  EXPECT_EQ(laid.above_board, Lines{items.dialog});
  EXPECT_TRUE(laid.board);
  EXPECT_TRUE(laid.hidden.empty());
  const Lines note = wrap_text(items.notes[0], 80);
  Lines expected = wrap_text(items.live[0], 80);
  expected.insert(expected.end(), note.begin(), note.end());
  const Lines legend = legend_lines(items.legend_entries, 80);
  expected.insert(expected.end(), legend.begin(), legend.end());
  EXPECT_EQ(laid.below_board, expected) << "no hint while the board is drawn";
}

// Seven rows (a terminal of 32): the board, or the dialog while one waits.
TEST(BelowConsole, TheDialogComesBeforeTheBoardAndTheBoardBeforeTheNotices) {
  BelowConsoleItems items = everything();
  BelowConsoleRows laid = lay_out_below_console(items, 7, 80);
  EXPECT_EQ(laid.above_board, Lines{items.dialog});
  EXPECT_FALSE(laid.board) << "six rows left: the board does not fit";
  ASSERT_FALSE(laid.below_board.empty());
  EXPECT_EQ(laid.below_board.front(), items.live[0]);
  EXPECT_TRUE(laid.hidden.empty());

  items.dialog.clear();
  laid = lay_out_below_console(items, 7, 80);
  EXPECT_TRUE(laid.board);
  EXPECT_TRUE(laid.below_board.empty());
  EXPECT_EQ(laid.hidden, items.live);
}

// --show-board: the size counts the board's rows, which it always gets.
TEST(BelowConsole, ARequiredBoardKeepsItsRows) {
  BelowConsoleItems items = everything();
  items.board_required = true;
  const BelowConsoleRows laid = lay_out_below_console(items, 7, 80);
  EXPECT_TRUE(laid.board);
  EXPECT_TRUE(laid.above_board.empty());
  EXPECT_EQ(laid.hidden, (Lines{items.dialog, items.live[0]}));
}

// A terminal of 26 to 31 rows: where the board does not fit, the line that says what size would
// show it, after the live notices.
TEST(BelowConsole, WhereTheBoardDoesNotFitItsHintTakesARow) {
  BelowConsoleItems items = everything();
  items.dialog.clear();
  const BelowConsoleRows laid = lay_out_below_console(items, 3, 80);
  EXPECT_FALSE(laid.board);
  ASSERT_GE(laid.below_board.size(), 2u);
  EXPECT_EQ(laid.below_board[0], items.live[0].substr(0, laid.below_board[0].size()));
  EXPECT_NE(std::find(laid.below_board.begin(), laid.below_board.end(), items.board_hint),
            laid.below_board.end());
}

// The board's mode comes right after the board, before the live notices; without a row it is
// named for the title as the dialog is.
TEST(BelowConsole, TheBoardsModeFollowsTheBoardAndIsHiddenWithoutARow) {
  BelowConsoleItems items = everything();
  items.mode = "the board shows the time of day, not the match";
  BelowConsoleRows laid = lay_out_below_console(items, 30, 80);
  ASSERT_FALSE(laid.below_board.empty());
  EXPECT_TRUE(laid.board);
  EXPECT_EQ(laid.below_board.front(), items.mode);
  EXPECT_EQ(laid.below_board[1], items.live[0].substr(0, laid.below_board[1].size()));

  laid = lay_out_below_console(items, 0, 80);
  EXPECT_EQ(laid.hidden, (Lines{items.dialog, items.mode, items.live[0]}));
}

// The key legend keeps its rows before the notes of the start, which fill what is left above it:
// however many notes the options make, every key stays on view.
TEST(BelowConsole, TheLegendKeepsItsRowsBeforeTheNotes) {
  BelowConsoleItems items;
  items.notes = {"note one", "note two", "note three"};
  items.legend_entries = {"space start/stop clock", "x end the program"};
  const Lines legend = legend_lines(items.legend_entries, 80);
  ASSERT_EQ(legend.size(), 1u);
  EXPECT_EQ(lay_out_below_console(items, 2, 80).below_board, (Lines{"note one", legend[0]}));
  EXPECT_EQ(lay_out_below_console(items, 1, 80).below_board, legend);
  EXPECT_EQ(lay_out_below_console(items, 4, 80).below_board,
            (Lines{"note one", "note two", "note three", legend[0]}));
}

// Where every item has its rows, any of them left out leaves every other one shown: the size
// that shows everything with every option shows everything with any of them.
TEST(BelowConsole, WhereEverythingFitsFewerItemsAllFitToo) {
  const BelowConsoleItems all = everything();
  int rows = 0;  // the fewest that show every item
  while (lay_out_below_console(all, rows, 80) != lay_out_below_console(all, 99, 80)) ++rows;
  for (int left_out = 0; left_out < 4; ++left_out) {
    BelowConsoleItems fewer = all;
    if (left_out == 0) fewer.dialog.clear();
    if (left_out == 1) fewer.live.clear();
    if (left_out == 2) fewer.notes.clear();
    if (left_out == 3) fewer.board_rows = 0;
    SCOPED_TRACE(left_out);
    EXPECT_EQ(lay_out_below_console(fewer, rows, 80), lay_out_below_console(fewer, 99, 80));
  }
}

// An item that does not fit is left out whole, and a later one that fits still comes in.
TEST(BelowConsole, AnItemIsShownWholeOrNotAtAll) {
  BelowConsoleItems items;
  items.notes = {long_note + " " + long_note, "short note"};
  const BelowConsoleRows laid = lay_out_below_console(items, 2, 60);
  EXPECT_EQ(laid.below_board, Lines{"short note"});
  EXPECT_TRUE(laid.hidden.empty()) << "notes are not live: nothing to tell another way";
}

}  // namespace
}  // namespace sb
