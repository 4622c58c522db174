#pragma once
// The names of the fields only the count-up kind's records keep, beside the shared ones
// (console/match_field_names.h); its field list (countup_state.cpp) takes them from here.

#include "console/match_field_names.h"

namespace sb::field_name {

inline constexpr const char* keypad_prev = "keypad_prev";
inline constexpr const char* limit_minutes = "limit_minutes";
inline constexpr const char* horn_ticks = "horn_ticks";
inline constexpr const char* horn_line = "horn_line";
inline constexpr const char* horn_enabled = "horn_enabled";

}  // namespace sb::field_name
