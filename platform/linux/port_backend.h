#pragma once
// A hardware parallel port as the Linux host drives it: the data register, the control register
// and the status register. The board link above never knows which back end it runs on.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace sb {

class PortBackend {
 public:
  virtual ~PortBackend() = default;
  virtual void write_data(uint8_t) = 0;
  virtual void write_control(uint8_t) = 0;
  virtual uint8_t read_status() = 0;
};

struct PortOpenResult {
  std::unique_ptr<PortBackend> backend;
  std::string error;
};

// "ppdev:/dev/parportN" or "io:0x378"; error says what failed and how to fix it.
PortOpenResult open_hardware_port(std::string_view port_option);

// The same with the system calls of each back end given, so a test can pass fakes.
class PpdevCalls;
class IoCalls;
PortOpenResult open_hardware_port(std::string_view port_option, PpdevCalls& ppdev, IoCalls& io);

}  // namespace sb
