#pragma once
// The names of the match record's fields that both console kinds keep, as the record's field
// list (runtime/record_fields.h) gives them: the state dump, the resume file, the journal, the
// match log, the feed, the web view and the undo's words all find a field by this name. Each
// kind adds the names of its own fields (countdown/countdown_field_names.h,
// countup/countup_field_names.h); a field list takes every name from here, so a field without a
// name does not compile.

namespace sb::field_name {

inline constexpr const char* minutes = "minutes";  // the match clock as the board shows it
inline constexpr const char* seconds = "seconds";
inline constexpr const char* hundredths = "hundredths";
inline constexpr const char* period = "period";
inline constexpr const char* home_score = "home_score";
inline constexpr const char* guest_score = "guest_score";
inline constexpr const char* home_fouls = "home_fouls";
inline constexpr const char* guest_fouls = "guest_fouls";
inline constexpr const char* running = "running";  // the match clock runs
inline constexpr const char* clock_mode = "clock_mode";
inline constexpr const char* prev_hundredths =
    "prev_hundredths";  // the wall clock's, previous tick

// The record's copy of the wall clock, read by every tick: wall_time.hour, ... as in the record.
struct WallTimeNames {
  const char* hour;
  const char* minute;
  const char* second;
  const char* hundredths;
};
inline constexpr WallTimeNames wall_time{"wall_time.hour", "wall_time.minute", "wall_time.second",
                                         "wall_time.hundredths"};
inline constexpr const char* wall_time_fields[] = {wall_time.hour, wall_time.minute,
                                                   wall_time.second, wall_time.hundredths};

}  // namespace sb::field_name
