#include <string_view>

#include "board/face_text.h"
#include "board/segments.h"

namespace sb {
namespace {

using board_wiring::segments_mask;

struct Shape {
  uint8_t segments;
  std::string_view shows;
};

// What the audience reads off a position, by the segments that are lit.
constexpr Shape shapes[] = {
    {segments_mask("abcdef"), "0"},   {segments_mask("bc"), "1"},   {segments_mask("abdeg"), "2"},
    {segments_mask("abcdg"), "3"},    {segments_mask("bcfg"), "4"}, {segments_mask("acdfg"), "5"},
    {segments_mask("acdefg"), "6"},   {segments_mask("abc"), "7"},  {segments_mask("abcdefg"), "8"},
    {segments_mask("abcdfg"), "9"},   {segments_mask(""), " "},     {segments_mask("bcefg"), "H"},
    {segments_mask("df"), "d and f"}, {segments_mask("d"), "d"},
};

}  // namespace

std::string describe_segments(uint8_t segments) {
  const uint8_t lit = static_cast<uint8_t>(segments & ~board_wiring::point_mask);
  std::string text;
  for (const Shape& shape : shapes) {
    if (shape.segments == lit) {
      text = shape.shows;
      break;
    }
  }
  if (text.empty()) {
    for (char letter : std::string_view("abcdefg")) {
      if ((lit & segments_mask(std::string_view(&letter, 1))) != 0) text += letter;
    }
  }
  if ((segments & board_wiring::point_mask) != 0) text += '.';
  return text;
}

}  // namespace sb
