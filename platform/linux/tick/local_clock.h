#pragma once
// The wall clock and the date from the system's local time.

#include <ctime>

#include "runtime/platform.h"

namespace sb {

// Local time of a CLOCK_REALTIME reading, hundredths rounded down.
WallTime wall_time_of(const timespec& realtime);
CalendarDate date_of(const timespec& realtime);

WallTime read_local_wall_time();
CalendarDate read_local_date();

}  // namespace sb
