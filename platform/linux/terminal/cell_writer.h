#pragma once
// The changes between two drawings of the console, written straight to the terminal with the
// terminal's own sequences. curses draws whole screens (at the start, after a resize, when the
// lines below the console change shape); between two of them the terminal thread hands the cells
// that changed to this writer. curses works out the cheapest way to reach every change, which on
// a screen that changes in a few cells every tick costs many times the bytes it saves; this
// writer moves the cursor to each run of changed cells and sets the colours with the very
// sequences curses would send, so the two can take turns on one terminal.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "terminal/screen_style.h"
#include "text_screen.h"

namespace sb {

struct TerminalSize;

// A stand-in for a character a terminal without box drawing cannot show.
char ascii_fallback(char32_t code_point);

class CellWriter {
 public:
  // After curses has set the terminal up and defined its colour pairs, on the thread that owns
  // curses. False when the terminal cannot place the cursor: curses must then draw every change.
  bool prepare(ColourDepth depth, bool unicode);

  // Appends the bytes that turn the console as drawn into the wanted one, its top row on the
  // terminal's first. False, with nothing appended, when a change falls on the terminal's last
  // cell, where a write scrolls some terminals: curses must draw that.
  bool console_changes(const ScreenCells& drawn, const ScreenCells& wanted, TerminalSize terminal,
                       std::string& out) const;
  // The same for lines of plain text in the terminal's normal colours, from first_row (0-based)
  // on. Both lists have the same number of lines.
  bool line_changes(int first_row, const std::vector<std::string>& drawn,
                    const std::vector<std::string>& wanted, TerminalSize terminal,
                    std::string& out) const;

 private:
  void move_to(int row, int column, std::string& out) const;
  void append_character(uint8_t cp437, std::string& out) const;

  const char* cursor_address_ = nullptr;  // the terminal's own, while curses holds it
  // The cursor moves already worked out, by row and column: formatting one is most of a move.
  mutable std::unordered_map<uint32_t, std::string> moves_;
  bool unicode_ = false;
  // For every attribute byte: from the normal colours to its colours, and back.
  std::array<std::string, 256> enter_;
  std::array<std::string, 256> leave_;
};

// Writes all the bytes to the terminal, waiting as long as it takes; false when it is gone.
bool write_to_terminal(int fd, const std::string& bytes);

}  // namespace sb
