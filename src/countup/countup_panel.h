#pragma once
// What the console panel shows of the count-up record.

#include "console/panel.h"
#include "countup/countup_edition.h"
#include "countup/countup_state.h"

namespace sb {

// Minutes and seconds in the clock box, the limit under "Hatar", and where the edition has the
// horn switch, the notice while the horn is switched off.
PanelView countup_panel_view(const CountupState& state, const CountupEdition& edition);

}  // namespace sb
