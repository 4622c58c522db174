#include "tick/local_clock.h"

namespace sb {
namespace {

std::tm local_time(const timespec& realtime) {
  std::tm parts{};
  const time_t seconds = realtime.tv_sec;
  localtime_r(&seconds, &parts);
  return parts;
}

timespec realtime_now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

WallTime wall_time_from(const std::tm& parts, long nanoseconds) {
  WallTime time;
  time.hour = static_cast<uint16_t>(parts.tm_hour);
  time.minute = static_cast<uint16_t>(parts.tm_min);
  // A leap second reads as the 59th, keeping the range the programs know.
  time.second = static_cast<uint16_t>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
  time.hundredths = static_cast<uint16_t>(nanoseconds / 10'000'000);
  return time;
}

}  // namespace

WallTime wall_time_of(const timespec& realtime) {
  return wall_time_from(local_time(realtime), realtime.tv_nsec);
}

CalendarDate date_of(const timespec& realtime) {
  const std::tm parts = local_time(realtime);
  CalendarDate date;
  date.year = static_cast<uint16_t>(parts.tm_year + 1900);
  date.month = static_cast<uint16_t>(parts.tm_mon + 1);
  date.day = static_cast<uint16_t>(parts.tm_mday);
  date.weekday = static_cast<uint16_t>(parts.tm_wday);
  return date;
}

WallTime read_local_wall_time() {
  // Working out the local time is most of a reading's cost; it changes only with the second.
  thread_local time_t known_second = -1;
  thread_local std::tm known_parts{};
  const timespec now = realtime_now();
  if (now.tv_sec != known_second) {
    known_parts = local_time(now);
    known_second = now.tv_sec;
  }
  return wall_time_from(known_parts, now.tv_nsec);
}
CalendarDate read_local_date() { return date_of(realtime_now()); }

}  // namespace sb
