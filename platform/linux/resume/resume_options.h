#pragma once
// The match file's options (--resume FILE, --reopen) and its row of the host's feature table.

#include <optional>
#include <string>

#include "options/feature_row.h"

namespace sb {

struct ResumeOptions final : FeatureOptionRecord {
  std::optional<std::string> file;  // --resume FILE: keep the match in FILE
  bool reopen = false;              // --reopen: go on with the match ended with "x" in FILE

  Outcome<> take(const GivenOption& option) override;
  Outcome<> judge() const override;
};

extern const HostFeatureRow resume_row;

}  // namespace sb
