#pragma once
// One program of the catalogue, created on a platform and brought to the state its first tick
// finds: console drawn, lines reset, start values stored, and the match clock started when the
// program has one. Its tick can then be called directly.

#include <memory>

#include "programs/catalogue.h"

namespace sb::bench {

inline constexpr uint8_t start_stop_key = ' ';

class StartedProgram {
 public:
  // `queue_key` hands one key to the platform's keyboard before the program reads it.
  template <typename QueueKey>
  StartedProgram(const ProgramInfo& info, Platform& platform, QueueKey&& queue_key)
      : instance_(info.create(platform)), definition_(instance_->definition()) {
    if (definition_.properties.has_console) definition_.draw_console(definition_.context);
    definition_.reset_lines(definition_.context);
    if (definition_.properties.has_console) {
      definition_.store_start_values(definition_.context);
      queue_key(start_stop_key);
      uint8_t last_key = 0;
      definition_.dispatch_key(definition_.context, last_key);
    }
  }

  void tick() { definition_.tick(definition_.context); }
  // One run of the key dispatch on keys the caller has queued: one command, with the digits of
  // its entry dialog.
  void dispatch_key() {
    uint8_t last_key = 0;
    definition_.dispatch_key(definition_.context, last_key);
  }
  RecordView match_record() { return instance_->match_record(); }

 private:
  std::unique_ptr<ProgramInstance> instance_;
  ProgramDefinition definition_;
};

}  // namespace sb::bench
