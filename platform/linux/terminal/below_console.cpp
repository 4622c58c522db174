#include "terminal/below_console.h"

#include <algorithm>

namespace sb {
namespace {

constexpr int continuation_indent = 2;
const std::string legend_head = "Keys:";
const std::string entry_gap = "   ";

bool starts_code_point(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

int code_points(const std::string& text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), starts_code_point));
}

// The byte length of the first `count` code points of text from `at`.
std::size_t bytes_of(const std::string& text, std::size_t at, int count) {
  std::size_t end = at;
  for (int seen = 0; end < text.size(); ++end) {
    if (starts_code_point(text[end]) && seen++ == count) break;
  }
  return end - at;
}

// Rows of a block, as many as fit in `room`, whole or none.
bool take(std::vector<std::string>& into, const std::vector<std::string>& block, int& room) {
  if (block.empty() || static_cast<int>(block.size()) > room) return false;
  into.insert(into.end(), block.begin(), block.end());
  room -= static_cast<int>(block.size());
  return true;
}

}  // namespace

std::vector<std::string> wrap_text(const std::string& text, int columns) {
  std::vector<std::string> lines;
  if (columns <= continuation_indent) return {text};
  std::string line;
  auto flush = [&] {
    lines.push_back(line);
    line = std::string(continuation_indent, ' ');
  };
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t word_end = std::min(text.find(' ', at), text.size());
    std::string word = text.substr(at, word_end - at);
    at = word_end + 1;
    const bool line_empty = line.find_first_not_of(' ') == std::string::npos;
    const int needed = code_points(word) + (line_empty ? 0 : 1);
    if (code_points(line) + needed > columns && !line_empty) flush();
    if (line.find_first_not_of(' ') != std::string::npos) line += ' ';
    // A word longer than the room left on an empty line is broken at the line's end.
    while (code_points(line) + code_points(word) > columns) {
      const int room = columns - code_points(line);
      const std::size_t cut = bytes_of(word, 0, room);
      line += word.substr(0, cut);
      word.erase(0, cut);
      flush();
    }
    line += word;
  }
  if (line.find_first_not_of(' ') != std::string::npos || lines.empty()) lines.push_back(line);
  return lines;
}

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
  // fits, the live notices, the notes, the legend: each takes its rows from what is left.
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
  for (const std::string& notice : items.live) {
    if (!take(laid.below_board, wrap_text(notice, columns), room)) laid.hidden.push_back(notice);
  }
  // What is only informative comes in while rows are left: the hint where the board is missing,
  // the notes, the legend.
  std::vector<std::string> informative;
  if (!laid.board && !items.board_hint.empty()) {
    take(informative, wrap_text(items.board_hint, columns), room);
  }
  for (const std::string& note : items.notes) take(informative, wrap_text(note, columns), room);
  if (!items.legend_entries.empty()) {
    take(informative, legend_lines(items.legend_entries, columns), room);
  }
  laid.below_board.insert(laid.below_board.end(), informative.begin(), informative.end());
  return laid;
}

}  // namespace sb
