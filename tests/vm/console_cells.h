#pragma once
// The Linux console's screen as /dev/vcsa1 gives it (a header of rows, columns and the cursor,
// then a character and an attribute byte per cell; on the VGA console with its own font the
// characters are the font's code page 437 positions), in the simulator's dump lines, and the
// part of a recording that leads to the tick a screen shows.

#include <string>
#include <vector>

namespace sb::vm {

// "screen |...|" and "attrs ..." lines, 25 of each, as `dump screen` and `dump attrs` print
// them; empty if the dump is not of an 80 x 25 screen.
std::vector<std::string> console_dump_lines(const std::string& vcsa);

// The same lines out of a scoreboard-sim trace (its last dump of each).
std::vector<std::string> simulated_dump_lines(const std::string& trace);

// The dump lines as a person sees the screen: a blank cell shows only its background, so its
// foreground (the attribute's low digit) is shown as '.'. curses clears blank cells that are
// bold with an erase, and the Linux console's erase leaves its own foreground there: the same
// screen to the eye, another byte in /dev/vcsa1.
std::vector<std::string> as_seen(std::vector<std::string> dump);

// The time line's hundredths-exact time shown at columns 68 to 80 of a "screen |" line, as
// "HH:MM:SS.hh" with zeros, so that it can be found in a recording; empty if there is none.
std::string shown_time(const std::vector<std::string>& dump);

// The recording up to the tick that read the wall clock at time and its line, the later lines
// left out: the screen such a tick leaves is the one a replay of this part shows.
std::string recording_up_to_tick(const std::string& recording, const std::string& time);

}  // namespace sb::vm
