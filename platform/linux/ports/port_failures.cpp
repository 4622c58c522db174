#include "ports/port_failures.h"

#include <cstring>

namespace sb {

std::string describe_port_failures(std::string_view port_name, const PortFailureCount& count) {
  const uint64_t failures = count.failures();
  const uint64_t dropped = count.dropped_frames();
  const bool away = count.adapter_away();
  if (failures == 0 && dropped == 0 && !away) return {};
  std::string text("port ");
  text.append(port_name).append(": ");
  if (away) {
    text.append("adapter gone, frames dropped until it is back: ").append(std::to_string(dropped));
    return text;
  }
  if (dropped != 0) {
    text.append(std::to_string(dropped))
        .append(dropped == 1 ? " frame" : " frames")
        .append(" dropped while the adapter was away");
    if (failures == 0) return text;
    text.append("; ");
  }
  text.append(std::to_string(failures))
      .append(failures == 1 ? " access failed" : " accesses failed")
      .append(" (the last: ")
      .append(std::strerror(count.last_error()))
      .append(")");
  return text;
}

}  // namespace sb
