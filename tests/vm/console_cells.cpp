#include "console_cells.h"

#include <cstdio>
#include <sstream>

#include "platform/common/text_screen.h"

namespace sb::vm {
namespace {

constexpr int rows = 25;
constexpr int columns = 80;

}  // namespace

std::vector<std::string> console_dump_lines(const std::string& vcsa) {
  constexpr std::size_t header = 4;
  if (vcsa.size() < header + rows * columns * 2 || vcsa[0] != rows || vcsa[1] != columns) {
    return {};
  }
  std::vector<std::string> screen;
  std::vector<std::string> attributes;
  for (int row = 0; row < rows; ++row) {
    std::string text = "screen |";
    std::string attrs = "attrs ";
    for (int column = 0; column < columns; ++column) {
      const std::size_t at = header + static_cast<std::size_t>(row * columns + column) * 2;
      char utf8[4];
      const char* end = append_utf8(cp437_to_unicode(static_cast<uint8_t>(vcsa[at])), utf8);
      text.append(utf8, static_cast<std::size_t>(end - utf8));
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(vcsa[at + 1]));
      attrs += hex;
    }
    screen.push_back(text + "|");
    attributes.push_back(attrs);
  }
  screen.insert(screen.end(), attributes.begin(), attributes.end());
  return screen;
}

std::vector<std::string> simulated_dump_lines(const std::string& trace) {
  std::vector<std::string> screen;
  std::vector<std::string> attributes;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("screen |")) {
      if (screen.size() == rows) screen.clear();
      screen.push_back(line);
    } else if (line.starts_with("attrs ")) {
      if (attributes.size() == rows) attributes.clear();
      attributes.push_back(line);
    }
  }
  screen.insert(screen.end(), attributes.begin(), attributes.end());
  return screen;
}

std::vector<std::string> as_seen(std::vector<std::string> dump) {
  if (dump.size() != 2 * rows) return dump;
  for (int row = 0; row < rows; ++row) {
    // "screen |" and the cells in UTF-8: only the first byte of each character counts.
    const std::string& text = dump[static_cast<std::size_t>(row)];
    std::string& attrs = dump[static_cast<std::size_t>(rows + row)];
    int column = 0;
    for (std::size_t i = 8; i < text.size() && column < columns; ++i) {
      if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
      const std::size_t digit = 6 + static_cast<std::size_t>(column) * 2 + 1;
      if (text[i] == ' ' && digit < attrs.size()) attrs[digit] = '.';
      ++column;
    }
  }
  return dump;
}

std::string shown_time(const std::vector<std::string>& dump) {
  if (dump.empty()) return {};
  // The first row is ASCII up to the time line but for the date's "á": count characters.
  std::u32string row;
  const std::string& line = dump[0];
  for (std::size_t i = 0; i < line.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(line[i]);
    if ((byte & 0xC0) != 0x80) row.push_back(byte);
  }
  // "screen |" then the 80 cells: columns 68 to 80 are " HH:MM;SS/hh ".
  constexpr std::size_t first = 8 + 67;
  if (row.size() < first + 13) return {};
  unsigned hours = 0, minutes = 0, seconds = 0, hundredths = 0;
  std::string text;
  for (std::size_t i = first; i < first + 13; ++i) text.push_back(static_cast<char>(row[i]));
  if (std::sscanf(text.c_str(), " %u:%u;%u/%u", &hours, &minutes, &seconds, &hundredths) != 4) {
    return {};
  }
  char time[16];
  std::snprintf(time, sizeof time, "%02u:%02u:%02u.%02u", hours, minutes, seconds, hundredths);
  return time;
}

std::string recording_up_to_tick(const std::string& recording, const std::string& time) {
  std::istringstream in(recording);
  std::string part;
  for (std::string line; std::getline(in, line);) {
    part += line + "\n";
    if (line.starts_with("tick " + time)) return part;
  }
  return {};
}

}  // namespace sb::vm
