#include "port_backend.h"

#include "io_port.h"
#include "ppdev_port.h"

namespace sb {
namespace {

constexpr std::string_view ppdev_prefix = "ppdev:";
constexpr std::string_view io_prefix = "io:";

// Built by appending: GCC 12 warns falsely on a literal joined to a temporary string.
std::string refusal(std::string_view lead, std::string_view option, std::string_view advice) {
  std::string text(lead);
  text.append("\"").append(option).append("\": ").append(advice);
  return text;
}

}  // namespace

PortOpenResult open_hardware_port(std::string_view port_option, PpdevCalls& ppdev, IoCalls& io) {
  if (port_option.starts_with(ppdev_prefix)) {
    const std::string_view path = port_option.substr(ppdev_prefix.size());
    if (!path.starts_with('/')) {
      return {nullptr, refusal("", port_option,
                               "name the port's device by its full path, as ppdev:/dev/parport0.")};
    }
    return open_ppdev_port(path, ppdev);
  }
  if (port_option.starts_with(io_prefix)) return open_io_port(port_option.substr(io_prefix.size()), io);
  return {nullptr, refusal("unknown port ", port_option,
                           "use ppdev:/dev/parportN (the kernel's parallel port driver) or "
                           "io:0x378 (direct port I/O, as root).")};
}

PortOpenResult open_hardware_port(std::string_view port_option) {
  return open_hardware_port(port_option, system_ppdev_calls(), system_io_calls());
}

}  // namespace sb
