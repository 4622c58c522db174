#pragma once
// The line that tells the operator the board shows the time of day instead of the match ("i",
// clock stopped), read from the match record's clock_mode in the snapshot the tick published
// last: the console itself shows nothing of the board's mode.

#include <optional>
#include <span>
#include <string>

#include "runtime/record_fields.h"
#include "support/tick_snapshot.h"

namespace sb {

class BoardMode {
 public:
  // A record without clock_mode (lamp-test keeps none) never shows the time of day.
  explicit BoardMode(std::span<const RecordField> fields);

  // The line while the snapshot's board shows the time of day; empty while it shows the match.
  std::string line(const TickSnapshot& snapshot) const;

 private:
  std::optional<std::size_t> clock_mode_;  // its index among the record's fields
};

}  // namespace sb
