#pragma once
// A moment as a compact UTC time stamp, "20270115T080000Z", for the names of files set aside.

#include <time.h>

#include <ctime>
#include <string>

namespace sb {

inline std::string utc_stamp(std::time_t when) {
  std::tm parts{};
  gmtime_r(&when, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

}  // namespace sb
