#pragma once
// A count-up program's static records: its edition, its platform, the match record and the
// board link.

#include "boardlink/port_lines.h"
#include "countup/countup_edition.h"
#include "countup/countup_state.h"
#include "runtime/platform.h"

namespace sb {

struct Countup {
  const CountupEdition* edition = nullptr;
  Platform* platform = nullptr;
  CountupState state;
  BoardLink link;
};

}  // namespace sb
