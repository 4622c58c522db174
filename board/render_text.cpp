#include <algorithm>
#include <array>

#include "board/board_layout.h"
#include "board/face_text.h"
#include "board/segments.h"

namespace sb {
namespace {

using board_wiring::segments_mask;

// Each position is four columns wide:   _
//                                       |_|
//                                       |_|.
constexpr std::size_t cell_width = 4;
constexpr std::size_t art_lines = 3;
constexpr std::size_t art_line_of_labels = 1;  // a group's label sits beside its middle line
constexpr std::size_t least_group_gap = 3;
constexpr uint8_t board_rows = 2;

using ArtLines = std::array<std::string, art_lines>;

bool lit(uint8_t segments, char letter) {
  return (segments & segments_mask(std::string_view(&letter, 1))) != 0;
}

char mark(uint8_t segments, char letter, char drawn) { return lit(segments, letter) ? drawn : ' '; }

// Draws one position with its left edge at column, over what is there.
void draw_cell(ArtLines& lines, std::size_t column, uint8_t segments) {
  const char cell[art_lines][cell_width] = {
      {' ', mark(segments, 'a', '_'), ' ', ' '},
      {mark(segments, 'f', '|'), mark(segments, 'g', '_'), mark(segments, 'b', '|'), ' '},
      {mark(segments, 'e', '|'), mark(segments, 'd', '_'), mark(segments, 'c', '|'),
       mark(segments, '.', '.')},
  };
  for (std::size_t line = 0; line < art_lines; ++line) {
    lines[line].replace(column, cell_width, cell[line], cell_width);
  }
}

void append_lines(std::string& out, const ArtLines& lines) {
  for (const std::string& line : lines) out += line + '\n';
}

// The label, a space, then the positions; an unlabelled group is its positions alone.
std::size_t group_width(const PositionGroup& group) {
  const std::size_t label = group.label.empty() ? 0 : group.label.size() + 1;
  return label + cell_width * group.positions.size();
}

std::vector<const PositionGroup*> groups_on_row(const std::vector<PositionGroup>& layout,
                                                uint8_t row) {
  std::vector<const PositionGroup*> groups;
  for (const PositionGroup& group : layout) {
    if (group.row == row) groups.push_back(&group);
  }
  return groups;
}

std::size_t natural_width(const std::vector<const PositionGroup*>& groups) {
  std::size_t width = 0;
  for (const PositionGroup* group : groups) width += group_width(*group);
  return width + least_group_gap * (groups.empty() ? 0 : groups.size() - 1);
}

// One row of the face, `width` wide: its groups in reading order, the first against the left
// edge, the last against the right, the room left over shared out between the gaps.
ArtLines draw_row(const std::vector<const PositionGroup*>& groups, std::size_t width,
                  std::span<const uint8_t> displayed) {
  ArtLines lines;
  for (std::string& line : lines) line.assign(width, ' ');
  const std::size_t gaps = groups.empty() ? 0 : groups.size() - 1;
  const std::size_t spare = width - natural_width(groups);
  std::size_t column = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const PositionGroup& group = *groups[i];
    if (!group.label.empty()) {
      lines[art_line_of_labels].replace(column, group.label.size(), group.label);
      column += group.label.size() + 1;
    }
    for (uint8_t position : group.positions) {
      draw_cell(lines, column, displayed[position - 1u]);
      column += cell_width;
    }
    if (i < gaps) column += least_group_gap + spare / gaps + (i < spare % gaps ? 1 : 0);
  }
  return lines;
}

// A board whose face is not known: every position in chain order, position 1 on the left.
std::string draw_chain(std::span<const uint8_t> displayed) {
  ArtLines lines;
  for (std::string& line : lines) line.assign(cell_width * displayed.size(), ' ');
  for (std::size_t i = 0; i < displayed.size(); ++i) draw_cell(lines, cell_width * i, displayed[i]);
  std::string out;
  append_lines(out, lines);
  return out;
}

}  // namespace

std::string render_board_text(const VirtualBoard& board) {
  return render_board_text(board.displayed_bytes());
}

std::string render_board_text(std::span<const uint8_t> displayed) {
  const std::vector<PositionGroup> layout = board_layout(static_cast<uint8_t>(displayed.size()));
  if (layout.empty()) return draw_chain(displayed);
  std::size_t width = 0;
  for (uint8_t row = 0; row < board_rows; ++row) {
    width = std::max(width, natural_width(groups_on_row(layout, row)));
  }
  std::string out;
  for (uint8_t row = 0; row < board_rows; ++row) {
    append_lines(out, draw_row(groups_on_row(layout, row), width, displayed));
  }
  return out;
}

}  // namespace sb
