// The list of the script's events, for a front end's --help; an object of its own, so that a
// front end without one (SBSIM.COM in its 64 KB) links none of its text.

#include "script.h"

namespace sb {

const char* const script_event_summary =
    "  date Y M D W          the date the platform reports (W: 0 = Sunday)\n"
    "  time HH:MM:SS.hh      the wall clock that later reads return\n"
    "  tick [HH:MM:SS.hh]    optionally set the wall clock, then fire one timer tick\n"
    "  tick [HH:MM:SS.hh] after N  the same, but while the program runs: once its main\n"
    "                        context has made N platform calls since it last read a key\n"
    "  ticks N STEP          N times: advance the wall clock by STEP hundredths, fire a tick\n"
    "  key K ...             queue keys and let the program run until it waits for one:\n"
    "                        a character, a decimal or 0x-hex byte, space, enter, F1..F8,\n"
    "                        left, right\n"
    "  buttons V             the push buttons, so that the input lines read V (0..15)\n"
    "  status B              the status port reads the raw byte B from now on\n"
    "  status B1 B2 ...      from now on the reads of each tick return B1, B2, ... in turn\n"
    "  status B ... after N  the same, placed as a tick is\n"
    "  keypad B              a keypad scan reads the byte B from now on\n"
    "  dump board            the segment byte of every position, position 1 first\n"
    "  dump screen           the 25 rows of the screen\n"
    "  dump attrs            the attribute bytes of the 25 rows\n"
    "  dump state            every field of the match record\n"
    "  undo on               Ctrl-Z takes back the last command, as the host's --undo does\n"
    "  field NAME VALUE      before the start: a field of the match record as a resumed\n"
    "                        match puts it back\n";

}  // namespace sb
