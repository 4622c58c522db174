// The opening of every count-up script here: a fixed date and time, then the first key, which
// the programs only test for "x".
#pragma once

#include <string>

namespace sb {

inline const std::string started_run = "date 1999 3 7 0\ntime 09:05:07.03\nkey a\n";

}  // namespace sb
