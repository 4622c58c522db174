#include "ports/port_backend.h"

#include "ports/io_port.h"
#include "ports/ppdev_port.h"

namespace sb {

OpenedPort open_hardware_port(const PortChoice& choice, PpdevCalls& ppdev, IoCalls& io) {
  switch (choice.kind) {
    case PortChoice::Kind::ppdev: return open_ppdev_port(choice.device, ppdev);
    case PortChoice::Kind::io: return open_io_port(choice.io_base, io);
    case PortChoice::Kind::virtual_board: break;
  }
  return OpenedPort::failed("the virtual board is no hardware port");
}

OpenedPort open_hardware_port(const PortChoice& choice) {
  return open_hardware_port(choice, system_ppdev_calls(), system_io_calls());
}

}  // namespace sb
