#include "log/event_line.h"

#include <ctime>

#include "support/json_text.h"

namespace sb {

std::string utc_text(std::chrono::system_clock::time_point when) {
  const auto since = when.time_since_epoch();
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000;
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::seconds>(when));
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[40];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
  std::snprintf(text + length, sizeof text - length, ".%03dZ",
                static_cast<int>(milliseconds < 0 ? milliseconds + 1000 : milliseconds));
  return text;
}

std::string event_line(const MatchEvent& event, const EventStamp& stamp, const MatchFields& fields,
                       const TickSnapshot& match) {
  std::string line = "{\"seq\":" + std::to_string(stamp.seq) + ",\"kind\":";
  append_json_string(line, event.kind);
  for (const EventValue& value : event.values) {
    line += ',';
    append_json_string(line, value.name);
    line += ':';
    if (const auto* number = std::get_if<int64_t>(&value.value)) {
      line += std::to_string(*number);
    } else {
      append_json_string(line, std::get<std::string>(value.value));
    }
  }
  line += ",\"tick\":" + std::to_string(match.version);
  line += ",\"wall\":\"" + utc_text(stamp.wall) + "\"";
  line += ",\"period\":" + std::to_string(field_value(match, fields.period));
  line += ",\"clock\":\"" + clock_text(fields, match) + "\"";
  line += ",\"played\":" + std::to_string(played_seconds(fields, match));
  line += ",\"home\":" + std::to_string(field_value(match, fields.home_score));
  line += ",\"guest\":" + std::to_string(field_value(match, fields.guest_score));
  line += '}';
  return line;
}

}  // namespace sb
