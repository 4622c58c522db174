#include "support/host_snapshot.h"

#include <algorithm>

namespace sb {

TickSnapshot make_snapshot(const VirtualBoard& board, const RecordView& record) {
  TickSnapshot snapshot;
  const std::span<const uint8_t> shown = board.displayed_bytes();
  const std::size_t positions = std::min(shown.size(), snapshot_max_positions);
  std::copy_n(shown.begin(), positions, snapshot.displayed.begin());
  snapshot.positions = static_cast<uint8_t>(positions);
  snapshot.latched_frames = board.latched_frames();
  if (record.record != nullptr) {
    const std::size_t fields = std::min(record.fields.size(), snapshot_max_fields);
    for (std::size_t i = 0; i < fields; ++i) {
      snapshot.fields[i] = read_field(record.record, record.fields[i]);
    }
    snapshot.field_count = static_cast<uint8_t>(fields);
    if (record.clock_reading != nullptr) snapshot.clock = record.clock_reading(record.record);
  }
  return snapshot;
}

}  // namespace sb
