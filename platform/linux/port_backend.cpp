#include "port_backend.h"

#include "io_port.h"
#include "ppdev_port.h"

namespace sb {
namespace {

constexpr std::string_view ppdev_prefix = "ppdev:";
constexpr std::string_view io_prefix = "io:";

}  // namespace

PortOpenResult open_hardware_port(std::string_view spec, PpdevCalls& ppdev, IoCalls& io) {
  if (spec.starts_with(ppdev_prefix)) {
    const std::string_view path = spec.substr(ppdev_prefix.size());
    if (!path.starts_with('/')) {
      return {nullptr, "\"" + std::string(spec) +
                           "\": name the port's device by its full path, as ppdev:/dev/parport0."};
    }
    return open_ppdev_port(path, ppdev);
  }
  if (spec.starts_with(io_prefix)) return open_io_port(spec.substr(io_prefix.size()), io);
  return {nullptr, "unknown port \"" + std::string(spec) +
                       "\": use ppdev:/dev/parportN (the kernel's parallel port driver) or "
                       "io:0x378 (direct port I/O, as root)."};
}

PortOpenResult open_hardware_port(std::string_view spec) {
  return open_hardware_port(spec, system_ppdev_calls(), system_io_calls());
}

}  // namespace sb
