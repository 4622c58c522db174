#include "ports/port_backend.h"

#include "ports/ftdi_port.h"
#include "ports/gpio_port.h"
#include "ports/io_port.h"
#include "ports/ppdev_port.h"

namespace sb {

OpenedPort open_hardware_port(const PortChoice& choice, BoardWiring wiring,
                              const PortCalls& calls) {
  switch (choice.kind) {
    case PortChoice::Kind::ppdev: return open_ppdev_port(choice.device, calls.ppdev);
    case PortChoice::Kind::io: return open_io_port(choice.io_base, calls.io);
    case PortChoice::Kind::ftdi: return open_ftdi_port(choice, wiring, calls.ftdi);
    case PortChoice::Kind::gpio: return open_gpio_port(choice, calls.gpio);
    case PortChoice::Kind::virtual_board: break;
  }
  return OpenedPort::failed("the virtual board is no hardware port");
}

OpenedPort open_hardware_port(const PortChoice& choice, BoardWiring wiring) {
  return open_hardware_port(
      choice, wiring,
      {system_ppdev_calls(), system_io_calls(), system_ftdi_calls(), system_gpio_calls()});
}

}  // namespace sb
