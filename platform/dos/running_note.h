#pragma once
// The start line of a program without a console, as the Linux host shows it: what runs, on which
// port, and that "x" ends it. Written to standard output before the program starts, so that it
// stays on the screen that the program leaves alone.

namespace sb::dos {

// "NAME is running on the parallel port at 378h." and "It SUMMARY: press x to end it."
void show_running_note(const char* name, const char* summary);

}  // namespace sb::dos
