#include "ports/ppdev_port.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "ports/port_crash_gate.h"

namespace sb {
namespace {

// What a status read gives when the ioctl fails: the register of a port with nothing connected,
// every input pin pulled high (busy reads 0, the hardware inverts it).
constexpr uint8_t idle_status = 0x7F;

class SystemPpdevCalls final : public PpdevCalls {
 public:
  int open_device(const char* path) override {
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    return fd >= 0 ? fd : -errno;
  }
  int control(int fd, unsigned long request, unsigned char* argument) override {
    int result;
    do {
      result = ::ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result >= 0 ? 0 : -errno;
  }
  void close_device(int fd) override { ::close(fd); }
};

class PpdevPort final : public PortBackend {
 public:
  PpdevPort(PpdevCalls& calls, int fd) : calls_(calls), fd_(fd) {}
  ~PpdevPort() override {
    calls_.control(fd_, PPRELEASE, nullptr);
    calls_.close_device(fd_);
  }
  PpdevPort(const PpdevPort&) = delete;
  PpdevPort& operator=(const PpdevPort&) = delete;

  void write_data(uint8_t value) override { access(PPWDATA, &value); }
  void write_control(uint8_t value) override { access(PPWCONTROL, &value); }
  uint8_t read_status() override {
    unsigned char value = 0;
    return access(PPRSTATUS, &value) ? value : idle_status;
  }

  void write_exit_values_at_crash(const PortExitWrites& writes) noexcept override {
    gate_.close();
    unsigned char control = writes.control_value;
    unsigned char data = writes.data_value;
    if (writes.control) calls_.control(fd_, PPWCONTROL, &control);
    calls_.control(fd_, PPWDATA, &data);
  }

 private:
  // One register access; false when it failed (counted) or a crash has closed the port.
  bool access(unsigned long request, unsigned char* argument) {
    const PortCrashGate::Pass pass(gate_);
    if (!pass.open()) return false;
    const int result = calls_.control(fd_, request, argument);
    if (result < 0) failures_->count(-result);
    return result == 0;
  }

  PpdevCalls& calls_;
  int fd_;
  PortCrashGate gate_;
};

std::string open_failure(const std::string& path, int error) {
  const std::string what = "cannot open " + path + ": ";
  switch (error) {
    case ENOENT:
      return what +
             "no such port. Load the driver with `sudo modprobe ppdev`, then list the "
             "ports with `ls /dev/parport*`.";
    case EACCES:
    case EPERM:
      return what +
             "permission denied. Join the lp group with `sudo usermod -aG lp $USER`, "
             "then log out and in again.";
    case ENXIO:
    case ENODEV:
      return what +
             "no parallel port behind this device. Load the PC port driver with "
             "`sudo modprobe parport_pc` and list the ports with `ls /dev/parport*`.";
    default: return what + std::strerror(error) + ".";
  }
}

std::string exclusive_failure(const std::string& path, int error) {
  if (error == ENOTTY) {
    return path + " is not a ppdev parallel port: name one of `ls /dev/parport*`.";
  }
  return "cannot ask for " + path + " alone: " + std::strerror(error) + ".";
}

std::string claim_failure(const std::string& path, int error) {
  if (error == ENXIO || error == EBUSY) {
    return "cannot claim " + path +
           ": another driver or program holds the port, usually the "
           "lp printer driver. Free it with `sudo rmmod lp` (or unbind lp from the port), or "
           "end the other program, then start again.";
  }
  return "cannot claim " + path + ": " + std::strerror(error) + ".";
}

}  // namespace

PpdevCalls& system_ppdev_calls() {
  static SystemPpdevCalls calls;
  return calls;
}

OpenedPort open_ppdev_port(std::string_view device_path, PpdevCalls& calls) {
  const std::string path(device_path);
  const int fd = calls.open_device(path.c_str());
  if (fd < 0) return OpenedPort::failed(open_failure(path, -fd));
  // Exclusive access has to be asked for before the first claim; the claim then fails at once
  // instead of sharing the lines with a printer driver.
  if (const int result = calls.control(fd, PPEXCL, nullptr); result < 0) {
    calls.close_device(fd);
    return OpenedPort::failed(exclusive_failure(path, -result));
  }
  if (const int result = calls.control(fd, PPCLAIM, nullptr); result < 0) {
    calls.close_device(fd);
    return OpenedPort::failed(claim_failure(path, -result));
  }
  return OpenedPort(std::make_unique<PpdevPort>(calls, fd));
}

}  // namespace sb
