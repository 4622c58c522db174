#include "options/team_name.h"

#include <cstdint>

namespace sb {
namespace {

// Decodes the UTF-8 sequence at text[at] into code_point and moves at past it; false for a
// malformed, overlong or surrogate sequence.
bool next_code_point(std::string_view text, std::size_t& at, char32_t& code_point) {
  const auto lead = static_cast<uint8_t>(text[at]);
  std::size_t length = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    code_point = lead;
    ++at;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, least = 0x80, code_point = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, least = 0x800, code_point = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, least = 0x10000, code_point = lead & 0x07u;
  } else {
    return false;
  }
  if (at + length > text.size()) return false;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[at + i]);
    if ((next & 0xC0) != 0x80) return false;
    code_point = (code_point << 6) | (next & 0x3Fu);
  }
  at += length;
  return code_point >= least && code_point <= 0x10FFFF &&
         (code_point < 0xD800 || code_point > 0xDFFF);
}

bool is_control(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F) || code_point == 0x2028 ||
         code_point == 0x2029;
}

}  // namespace

std::string team_name_problem(std::string_view name) {
  if (name.empty()) return "needs a name";
  std::size_t characters = 0;
  for (std::size_t at = 0; at < name.size(); ++characters) {
    char32_t code_point = 0;
    if (!next_code_point(name, at, code_point)) return "is not UTF-8 text";
    if (is_control(code_point)) return "holds a control character";
  }
  if (name.front() == ' ' || name.back() == ' ') return "begins or ends with a blank";
  if (characters > team_name_most_characters) {
    return "is " + std::to_string(characters) + " characters long; the page shows at most " +
           std::to_string(team_name_most_characters);
  }
  return {};
}

}  // namespace sb
