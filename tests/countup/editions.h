// The three count-up editions by short names, for the tests' tables of cases.
#pragma once

#include "countup/countup_edition.h"

namespace sb::countup_editions {

inline const CountupEdition* const plain = &countup_console_edition;
inline const CountupEdition* const horn = &countup_horn_console_edition;
inline const CountupEdition* const eleven = &countup_11_console_edition;

}  // namespace sb::countup_editions
