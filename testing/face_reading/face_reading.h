#pragma once
// Reading the board's drawing the way someone in front of it does: find a group's label and read
// the seven-segment digits drawn right after it, left to right. Kept apart from the drawing code
// so that a drawing in the wrong order or under the wrong label reads wrong.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sb::face_reading {

inline char at(const std::string& line, std::size_t column) {
  return column < line.size() ? line[column] : ' ';
}

// The digit drawn with its left edge at `column` on lines top, top+1 and top+2, with a trailing
// "." when its point is lit: "0".."9", " " for a dark position, "?" for any other pattern.
inline std::string digit_at(const std::vector<std::string>& lines, std::size_t top,
                            std::size_t column) {
  const auto line = [&](std::size_t n) { return top + n < lines.size() ? lines[top + n] : ""; };
  constexpr int a = 1, b = 2, c = 4, d = 8, e = 16, f = 32, g = 64;
  int bits = 0;
  if (at(line(0), column + 1) == '_') bits |= a;
  if (at(line(1), column + 2) == '|') bits |= b;
  if (at(line(2), column + 2) == '|') bits |= c;
  if (at(line(2), column + 1) == '_') bits |= d;
  if (at(line(2), column) == '|') bits |= e;
  if (at(line(1), column) == '|') bits |= f;
  if (at(line(1), column + 1) == '_') bits |= g;
  // The usual seven-segment digits, with both common forms of 6, 7 and 9.
  struct Form {
    int bits;
    const char* digit;
  };
  constexpr std::array<Form, 14> forms = {{
      {a | b | c | d | e | f, "0"},
      {b | c, "1"},
      {a | b | d | e | g, "2"},
      {a | b | c | d | g, "3"},
      {b | c | f | g, "4"},
      {a | c | d | f | g, "5"},
      {a | c | d | e | f | g, "6"},
      {c | d | e | f | g, "6"},
      {a | b | c, "7"},
      {a | b | c | f, "7"},
      {a | b | c | d | e | f | g, "8"},
      {a | b | c | d | f | g, "9"},
      {a | b | c | f | g, "9"},
      {0, " "},
  }};
  std::string digit = "?";
  for (const Form& form : forms) {
    if (form.bits == bits) digit = form.digit;
  }
  if (at(line(2), column + 3) == '.') digit += '.';
  return digit;
}

// The `count` digits after the `occurrence`-th (0 first) appearance of `label` in the lines, top
// to bottom and left to right. The label is on the digits' middle line, one space before the
// first of them. Empty when the label does not appear that often.
inline std::vector<std::string> read_group(const std::vector<std::string>& lines,
                                           std::string_view label, std::size_t count,
                                           std::size_t occurrence = 0) {
  for (std::size_t row = 1; row < lines.size(); ++row) {
    for (std::size_t found = lines[row].find(label); found != std::string::npos;
         found = lines[row].find(label, found + label.size())) {
      if (occurrence-- != 0) continue;
      std::vector<std::string> digits;
      for (std::size_t i = 0; i < count; ++i) {
        digits.push_back(digit_at(lines, row - 1, found + label.size() + 1 + 4 * i));
      }
      return digits;
    }
  }
  return {};
}

}  // namespace sb::face_reading
