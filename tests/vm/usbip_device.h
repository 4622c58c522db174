#pragma once
// A USB device of our own on the kernel's USB/IP virtual host controller (vhci-hcd), as a
// program in the guest serves it: a TCP connection on the guest's own loopback, one end handed
// to vhci-hcd through sysfs (what `usbip attach` does after its handshake), the other end read
// here. The kernel then sends every USB request block of the device as a USBIP_CMD_SUBMIT; the
// device answers each with a USBIP_RET_SUBMIT, in order. Pulling the device out is a detach
// through sysfs.

#include <cstdint>
#include <optional>
#include <vector>

namespace sb::vm {

// One request block as the kernel submits it.
struct UsbRequest {
  uint32_t sequence = 0;
  uint8_t endpoint = 0;      // the number, without the direction bit
  bool in = false;           // device to host
  uint32_t length = 0;       // the buffer's length
  uint8_t setup[8] = {};     // endpoint 0
  std::vector<uint8_t> out;  // the data of an OUT request
};

inline constexpr int32_t usb_stall = -32;  // -EPIPE

class UsbipDevice {
 public:
  UsbipDevice() = default;
  ~UsbipDevice();
  UsbipDevice(const UsbipDevice&) = delete;
  UsbipDevice& operator=(const UsbipDevice&) = delete;

  // Plugs the device into the controller's port as a full-speed device; false (errno set) if the
  // kernel refuses.
  bool plug(int port);
  // Pulls it out: the kernel drops it and every request under way.
  void pull_out();
  bool plugged() const { return fd_ >= 0; }

  // The next request, waiting up to timeout_ms; nothing when none came or the link ended.
  std::optional<UsbRequest> next(int timeout_ms);
  // Answers a request: its status (0 or a negative errno) and, for IN, its data.
  void answer(const UsbRequest& request, int32_t status, const std::vector<uint8_t>& data = {});

 private:
  bool read_exactly(void* buffer, std::size_t size);
  void answer_unlink(uint32_t sequence);

  int fd_ = -1;
  int port_ = -1;
};

}  // namespace sb::vm
