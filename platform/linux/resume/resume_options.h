#pragma once
// The match file's options (--resume FILE) and its row of the host's feature table.

#include <optional>
#include <string>

#include "options/feature_row.h"

namespace sb {

struct ResumeOptions final : FeatureOptionRecord {
  std::optional<std::string> file;  // --resume FILE: keep the match in FILE

  Outcome<> take(const GivenOption& option) override { return take_file_name(option, file); }
};

extern const HostFeatureRow resume_row;

}  // namespace sb
