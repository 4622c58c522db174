#pragma once
// Whether the terminal type in TERM can show the console: it must be known to the terminal
// database and able to move the cursor. A "dumb" terminal, an unknown type or none at all is
// refused before anything is drawn or written to the port, as a missing device would be.

#include <string>

namespace sb {

// term: the value of TERM, null when it is not set. Empty when the type will do; otherwise the
// reason and what to do, for the operator.
std::string terminal_type_problem(const char* term);

}  // namespace sb
