#pragma once
// The rows the terminal has below the screen a program owns (the 80 x 25 console, or nothing for
// lamp-test): what goes there and in which order, for the rows and columns there are. Every text
// is wrapped at the terminal's width, never cut; an item that finds no rows is left out whole.
//
// From the top: the line of an entry dialog that waits, the board's drawing, the line of the
// board's mode (while it shows the time of day), the live notices, then what only informs: the
// line that says what size would show the board where it does not fit, the notes, the key
// legend. Rows go first to the dialog, then the board, the board's mode, the live notices, the
// hint, the legend, and the notes fill what is left above the legend; a board that the
// terminal's size counts (--show-board) always has its rows. A dialog, the board's mode or a live
// notice left without a row is named in `hidden`, for the terminal to tell the operator another
// way.

#include <string>
#include <vector>

#include "support/wrapped_text.h"

namespace sb {

struct BelowConsoleItems {
  std::string dialog;                       // the waiting entry dialog's line; empty: none
  int board_rows = 0;                       // the board's drawing; 0: none to draw
  bool board_required = false;              // the terminal's size already counts its rows
  std::string board_hint;                   // what size would show the board, where it does not fit
  std::string mode;                         // the board's mode; empty while it shows the match
  std::vector<std::string> live;            // the live notices, in the order they were raised
  std::vector<std::string> notes;           // the notes of the start
  std::vector<std::string> legend_entries;  // "space start/stop clock", ...
};

struct BelowConsoleRows {
  std::vector<std::string> above_board;  // the rows before the board's drawing
  bool board = false;                    // the drawing follows them
  std::vector<std::string> below_board;  // the rows after it
  std::vector<std::string> hidden;       // the dialog, the mode and the live notices without a row
  friend bool operator==(const BelowConsoleRows&, const BelowConsoleRows&) = default;
};

BelowConsoleRows lay_out_below_console(const BelowConsoleItems& items, int rows, int columns);

// The legend's entries joined into lines of at most `columns`, "Keys:" in front.
std::vector<std::string> legend_lines(const std::vector<std::string>& entries, int columns);

}  // namespace sb
