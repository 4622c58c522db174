#pragma once
// The match log's option (--log FILE) and its row of the host's feature table.

#include <optional>
#include <string>

#include "options/feature_row.h"

namespace sb {

struct LogOptions final : FeatureOptionRecord {
  std::optional<std::string> file;  // --log FILE: append every match event to FILE

  Outcome<> take(const GivenOption& option) override { return take_file_name(option, file); }
};

extern const HostFeatureRow log_row;

}  // namespace sb
