#pragma once
// The names of the fields only the countdown kind's record keeps, beside the shared ones
// (console/match_field_names.h); its field list (countdown_state.cpp) takes them from here.

#include "console/match_field_names.h"

namespace sb::field_name {

inline constexpr const char* played_minutes = "played_minutes";  // time played in the period
inline constexpr const char* played_seconds = "played_seconds";
inline constexpr const char* attack_seconds = "attack_seconds";
inline constexpr const char* attack_hundredths = "attack_hundredths";
inline constexpr const char* attack_running = "attack_running";
inline constexpr const char* signal_code = "signal_code";
inline constexpr const char* end_signal_ticks = "end_signal_ticks";  // the horn signal's ticks
inline constexpr const char* attack_signal_ticks = "attack_signal_ticks";  // the attack expiry's
inline constexpr const char* elapsed_hundredths = "elapsed_hundredths";  // since the previous tick

}  // namespace sb::field_name
