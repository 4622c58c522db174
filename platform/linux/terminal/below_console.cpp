#include "terminal/below_console.h"

#include <algorithm>

namespace sb {
namespace {

const std::string legend_head = "Keys:";
const std::string entry_gap = "   ";

// Rows of a block, as many as fit in `room`, whole or none.
bool take(std::vector<std::string>& into, const std::vector<std::string>& block, int& room) {
  if (block.empty() || static_cast<int>(block.size()) > room) return false;
  into.insert(into.end(), block.begin(), block.end());
  room -= static_cast<int>(block.size());
  return true;
}

}  // namespace

std::vector<std::string> legend_lines(const std::vector<std::string>& entries, int columns) {
  std::vector<std::string> lines;
  std::string line = legend_head;
  for (const std::string& entry : entries) {
    if (code_points(line) + code_points(entry_gap) + code_points(entry) > columns) {
      lines.push_back(line);
      line = std::string(legend_head.size(), ' ');
    }
    line += entry_gap + entry;
  }
  lines.push_back(line);
  return lines;
}

BelowConsoleRows lay_out_below_console(const BelowConsoleItems& items, int rows, int columns) {
  BelowConsoleRows laid;
  int room = std::max(rows, 0);
  // The board first where the terminal's size counts it, then the dialog, the board where it
  // fits, the board's mode, the live notices, the notes, the legend: each takes its rows from
  // what is left.
  const bool board_first = items.board_rows > 0 && items.board_required;
  if (board_first) {
    laid.board = true;
    room -= items.board_rows;
  }
  if (!items.dialog.empty() && !take(laid.above_board, wrap_text(items.dialog, columns), room)) {
    laid.hidden.push_back(items.dialog);
  }
  if (!board_first && items.board_rows > 0 && items.board_rows <= room) {
    laid.board = true;
    room -= items.board_rows;
  }
  if (!items.mode.empty() && !take(laid.below_board, wrap_text(items.mode, columns), room)) {
    laid.hidden.push_back(items.mode);
  }
  for (const std::string& notice : items.live) {
    if (!take(laid.below_board, wrap_text(notice, columns), room)) laid.hidden.push_back(notice);
  }
  // What is only informative comes in while rows are left: the hint where the board is missing,
  // then the legend, whose rows are kept before the notes fill what is left above it.
  std::vector<std::string> informative;
  if (!laid.board && !items.board_hint.empty()) {
    take(informative, wrap_text(items.board_hint, columns), room);
  }
  std::vector<std::string> legend;
  if (!items.legend_entries.empty())
    take(legend, legend_lines(items.legend_entries, columns), room);
  for (const std::string& note : items.notes) take(informative, wrap_text(note, columns), room);
  laid.below_board.insert(laid.below_board.end(), informative.begin(), informative.end());
  laid.below_board.insert(laid.below_board.end(), legend.begin(), legend.end());
  return laid;
}

}  // namespace sb
