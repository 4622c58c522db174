#include "ports/port_failures.h"

#include <cstring>

namespace sb {

std::string describe_port_failures(std::string_view port_name, const PortFailureCount& count) {
  const uint64_t failures = count.failures();
  if (failures == 0) return {};
  std::string text("port ");
  text.append(port_name)
      .append(": ")
      .append(std::to_string(failures))
      .append(failures == 1 ? " access failed" : " accesses failed")
      .append(" (the last: ")
      .append(std::strerror(count.last_error()))
      .append(")");
  return text;
}

}  // namespace sb
