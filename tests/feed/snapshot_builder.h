#pragma once
// Snapshots of a program's match record for a test, the fields set by name.

#include <cstring>
#include <initializer_list>
#include <span>
#include <utility>

#include "runtime/record_fields.h"
#include "support/tick_snapshot.h"

namespace sb::test {

class SnapshotBuilder {
 public:
  explicit SnapshotBuilder(std::span<const RecordField> fields) : fields_(fields) {
    current_.field_count = static_cast<uint8_t>(fields.size());
  }
  // The next tick's snapshot (one version on) with these fields changed.
  TickSnapshot next(std::initializer_list<std::pair<const char*, int32_t>> changes,
                    uint64_t ticks = 1) {
    current_.version += ticks;
    for (const auto& [name, value] : changes) {
      for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (std::strcmp(fields_[i].name, name) == 0) current_.fields[i] = value;
      }
    }
    return current_;
  }

 private:
  std::span<const RecordField> fields_;
  TickSnapshot current_;
};

}  // namespace sb::test
