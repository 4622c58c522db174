#include "terminal/terminal_type.h"

#include <curses.h>
#include <term.h>

namespace sb {
namespace {

constexpr const char* advice =
    ": run the program in a terminal window or on the Linux console, with TERM set to its type "
    "(for example xterm-256color)";

}  // namespace

std::string terminal_type_problem(const char* term) {
  if (term == nullptr || *term == '\0') return std::string("TERM is not set") + advice;
  const std::string quoted = std::string("the terminal type '") + term + "'";
  int found = 0;
  // Loads the type's description without touching the terminal (no descriptor is given).
  if (setupterm(term, -1, &found) != OK) {
    return quoted +
           (found == 0 ? " is unknown here" : " cannot be looked up: no terminal database") +
           advice;
  }
  const char* move_cursor = tigetstr("cup");
  const bool addressable =
      move_cursor != nullptr && move_cursor != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  if (!addressable) return quoted + " cannot move the cursor, which the console needs" + advice;
  return {};
}

}  // namespace sb
