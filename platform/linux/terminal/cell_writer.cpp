#include "terminal/cell_writer.h"

#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "terminal/curses_terminal.h"

namespace sb {
namespace {

// Runs of changed cells this close together are written as one, the cells between them again:
// fewer bytes than a cursor move.
constexpr int joined_gap = 3;

// vid_puts hands its bytes to a character function; during prepare they are collected here.
std::string* collected = nullptr;
int collect(int character) {
  collected->push_back(static_cast<char>(character));
  return character;
}

std::string attribute_change(attr_t attributes, short pair) {
  std::string bytes;
  collected = &bytes;
  vid_puts(attributes, pair, nullptr, collect);
  collected = nullptr;
  return bytes;
}

bool is_last_cell(int row, int column, TerminalSize terminal) {
  return row == terminal.rows - 1 && column == terminal.columns - 1;
}

}  // namespace

char ascii_fallback(char32_t code_point) {
  if (code_point < 0x80) return static_cast<char>(code_point);
  // The Latin-1 letters, U+00C0 to U+00FF, as their letters without the accent; "?" for the few
  // that have none in ASCII.
  static constexpr char latin_letters[] =
      "AAAAAAACEEEEIIII?NOOOOO?OUUUUY??aaaaaaaceeeeiiii?nooooo?ouuuuy?y";
  if (code_point >= 0xC0 && code_point <= 0xFF) return latin_letters[code_point - 0xC0];
  if (code_point == 0x2550 || code_point == 0x2500) return '-';
  if (code_point == 0x2551 || code_point == 0x2502) return '|';
  if (code_point >= 0x2500 && code_point <= 0x257F) return '+';
  if (code_point >= 0x2580 && code_point <= 0x259F) return '#';
  return '?';
}

bool CellWriter::prepare(ColourDepth depth, bool unicode) {
  unicode_ = unicode;
  char* const cursor_address = tigetstr("cup");
  if (cursor_address == nullptr || cursor_address == reinterpret_cast<char*>(-1)) return false;
  cursor_address_ = cursor_address;
  attribute_change(A_NORMAL, 0);  // curses now holds the normal colours as the current ones
  for (std::size_t attribute = 0; attribute < enter_.size(); ++attribute) {
    const CellStyle style = style_of(static_cast<uint8_t>(attribute), depth);
    attr_t attributes = A_NORMAL;
    if (style.bold) attributes |= A_BOLD;
    if (style.reverse) attributes |= A_REVERSE;
    enter_[attribute] = attribute_change(attributes, style.pair);
    leave_[attribute] = attribute_change(A_NORMAL, 0);
  }
  return true;
}

void CellWriter::move_to(int row, int column, std::string& out) const {
  const uint32_t key = static_cast<uint32_t>(row) << 16 | static_cast<uint32_t>(column);
  auto move = moves_.find(key);
  if (move == moves_.end()) move = moves_.emplace(key, tiparm(cursor_address_, row, column)).first;
  out += move->second;
}

void CellWriter::append_character(uint8_t cp437, std::string& out) const {
  const char32_t code_point = cp437_to_unicode(cp437);
  if (!unicode_) {
    out += ascii_fallback(code_point);
    return;
  }
  char bytes[4];
  out.append(bytes, append_utf8(code_point, bytes));
}

bool CellWriter::console_changes(const ScreenCells& drawn, const ScreenCells& wanted,
                                 TerminalSize terminal, std::string& out) const {
  const std::size_t start = out.size();
  int attribute = -1;  // the colours the terminal is in: -1 the normal ones
  for (int row = 0; row < screen_rows; ++row) {
    int column = 0;
    while (column < screen_columns) {
      if (wanted[row][column] == drawn[row][column]) {
        ++column;
        continue;
      }
      // A run: from this change to the last one with no more than joined_gap cells between.
      int end = column + 1;
      for (int probe = end; probe < screen_columns && probe - end < joined_gap + 1; ++probe) {
        if (wanted[row][probe] != drawn[row][probe]) end = probe + 1;
      }
      if (is_last_cell(row, end - 1, terminal)) {
        out.resize(start);
        return false;
      }
      move_to(row, column, out);
      for (; column < end; ++column) {
        const ScreenCell& cell = wanted[row][column];
        if (cell.attribute != attribute) {
          if (attribute >= 0) out += leave_[static_cast<std::size_t>(attribute)];
          attribute = cell.attribute;
          out += enter_[cell.attribute];
        }
        append_character(cell.character, out);
      }
    }
  }
  if (attribute >= 0) out += leave_[static_cast<std::size_t>(attribute)];
  return true;
}

bool CellWriter::line_changes(int first_row, const std::vector<std::string>& drawn,
                              const std::vector<std::string>& wanted, TerminalSize terminal,
                              std::string& out) const {
  const std::size_t start = out.size();
  for (std::size_t line = 0; line < wanted.size() && line < drawn.size(); ++line) {
    const std::string& now = wanted[line];
    const std::string& before = drawn[line];
    const std::size_t width = std::max(now.size(), before.size());
    const int row = first_row + static_cast<int>(line);
    std::size_t first = 0;
    while (first < width && first < now.size() && first < before.size() &&
           now[first] == before[first]) {
      ++first;
    }
    if (first == width) continue;
    // From the first difference to the end of the longer line, blanks past the shorter one.
    if (is_last_cell(row, static_cast<int>(width) - 1, terminal)) {
      out.resize(start);
      return false;
    }
    move_to(row, static_cast<int>(first), out);
    for (std::size_t column = first; column < width; ++column) {
      out += column < now.size() ? now[column] : ' ';
    }
  }
  return true;
}

bool write_to_terminal(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace sb
