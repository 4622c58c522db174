#include "host/board_mode.h"

#include <string_view>

#include "console/match_field_names.h"

namespace sb {

BoardMode::BoardMode(std::span<const RecordField> fields) {
  for (std::size_t index = 0; index < fields.size(); ++index) {
    if (std::string_view(fields[index].name) == field_name::clock_mode) clock_mode_ = index;
  }
}

std::string BoardMode::line(const TickSnapshot& snapshot) const {
  if (!clock_mode_ || *clock_mode_ >= snapshot.field_count) return {};
  if (snapshot.fields[*clock_mode_] == 0) return {};
  return "the board shows the time of day: i switches back (with the clock stopped)";
}

}  // namespace sb
