#pragma once
// What the console panel shows of the countdown record.

#include "console/panel.h"
#include "countdown/countdown_state.h"

namespace sb {

// Minutes and seconds in the clock box, seconds and hundredths from the last minute on; the
// played time on row 7, its colon written only above the last minute; "H" for the extra period;
// the attack seconds under "Tamadas".
PanelView countdown_panel_view(const CountdownState& state);

}  // namespace sb
