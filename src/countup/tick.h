#pragma once
// The count-up TickHandler's step list, laid out by the edition: wall clock, clock step, time
// line, the frame between its latch steps with the keypad step before or after it, the panel.

#include "console/panel.h"
#include "countup/countup.h"

namespace sb {

// The panel fields of the count-up editions.
PanelView countup_panel_view(const CountupState& state, const CountupEdition& edition);

// One tick. The platform holds the tick lock around it.
void countup_tick(Countup& countup);

}  // namespace sb
