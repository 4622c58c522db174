#pragma once
// The recording's options (--record FILE, --undo) and its row of the host's feature table.

#include <optional>
#include <string>

#include "options/feature_row.h"

namespace sb {

struct RecordOptions final : FeatureOptionRecord {
  std::optional<std::string> file;  // --record FILE: every input, as a script
  bool undo = false;                // --undo: Ctrl-Z takes back the last command

  Outcome<> take(const GivenOption& option) override {
    if (option.name != "--undo") return take_file_name(option, file);
    undo = true;
    return Done{};
  }
};

extern const HostFeatureRow record_row;

}  // namespace sb
