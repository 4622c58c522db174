#include "ports/io_port.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ports/port_crash_gate.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define SB_HAS_PORT_IO 1
#else
#define SB_HAS_PORT_IO 0
#endif

namespace sb {
namespace {

constexpr uint16_t register_count = 3;  // data, status, control
constexpr uint16_t status_offset = 1;
constexpr uint16_t control_offset = 2;
// What a status read gives once a crash has closed the port: every input pin high.
constexpr uint8_t idle_status = 0x7F;

class SystemIoCalls final : public IoCalls {
 public:
#if SB_HAS_PORT_IO
  int set_access(uint16_t base, uint16_t count, bool on) override {
    return ::ioperm(base, count, on ? 1 : 0) == 0 ? 0 : -errno;
  }
  void output(uint16_t port, uint8_t value) override { ::outb(value, port); }
  uint8_t input(uint16_t port) override { return ::inb(port); }
#else
  // ioperm itself never answers EOPNOTSUPP, so the message can say that the processor lacks it.
  int set_access(uint16_t, uint16_t, bool) override { return -EOPNOTSUPP; }
  void output(uint16_t, uint8_t) override {}
  uint8_t input(uint16_t) override { return 0; }
#endif
};

class IoPort final : public PortBackend {
 public:
  IoPort(IoCalls& calls, uint16_t base) : calls_(calls), base_(base) {}
  ~IoPort() override { calls_.set_access(base_, register_count, false); }
  IoPort(const IoPort&) = delete;
  IoPort& operator=(const IoPort&) = delete;

  // An outb or inb reports nothing: a card that is gone reads as an idle port, and no failure
  // is ever counted here.
  void write_data(uint8_t value) override {
    const PortCrashGate::Pass pass(gate_);
    if (pass.open()) calls_.output(base_, value);
  }
  void write_control(uint8_t value) override {
    const PortCrashGate::Pass pass(gate_);
    if (pass.open()) calls_.output(control_port(), value);
  }
  uint8_t read_status() override {
    const PortCrashGate::Pass pass(gate_);
    return pass.open() ? calls_.input(static_cast<uint16_t>(base_ + status_offset)) : idle_status;
  }

  void write_exit_values_at_crash(const PortExitWrites& writes) noexcept override {
    gate_.close();
    if (writes.control) calls_.output(control_port(), writes.control_value);
    calls_.output(base_, writes.data_value);
  }

 private:
  uint16_t control_port() const { return static_cast<uint16_t>(base_ + control_offset); }

  IoCalls& calls_;
  uint16_t base_;
  PortCrashGate gate_;
};

std::string hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

std::string access_failure(uint16_t base, int error) {
  const std::string what = "cannot open the I/O ports at " + hex(base) + ": ";
  switch (error) {
    case EPERM:
    case EACCES:
      return what +
             "permission denied. Direct port I/O needs root (CAP_SYS_RAWIO), and a "
             "kernel in lockdown (Secure Boot) refuses it even to root. Run as root, or "
             "use ppdev:/dev/parport0, which needs only the lp group.";
    case ENOSYS:
      return what +
             "the kernel refused the ioperm call (ENOSYS): it was built without port I/O for "
             "programs (CONFIG_X86_IOPL_IOPERM), or a container or sandbox blocks the call. Run "
             "on a kernel that allows it, or use ppdev:/dev/parport0.";
    case EOPNOTSUPP: return what + "this processor has no x86 port I/O. Use ppdev:/dev/parport0.";
    default: return what + std::strerror(error) + ".";
  }
}

}  // namespace

IoCalls& system_io_calls() {
  static SystemIoCalls calls;
  return calls;
}

OpenedPort open_io_port(uint16_t base, IoCalls& calls) {
  if (const int result = calls.set_access(base, register_count, true); result < 0) {
    return OpenedPort::failed(access_failure(base, -result));
  }
  return OpenedPort(std::make_unique<IoPort>(calls, base));
}

}  // namespace sb
