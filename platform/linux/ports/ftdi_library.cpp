// The FTDI back end's calls through libftdi1 and libusb.

#include <ftdi.h>
#include <libusb.h>

#include <cstdio>
#include <string>

#include "ports/ftdi_calls.h"

namespace sb {
namespace {

// libftdi multiplies the rate asked for by 4 in bit-bang mode, and FTDI's note on the bit-bang
// modes (AN232R-01) gives the chip's bit-bang clock as 16 times its baud rate: a state lasts
// 1 / (64 x the rate asked for). Where a chip clocks slower than that, states last longer, never
// shorter, so the hold is a least time either way.
constexpr uint64_t states_per_rate_unit = 64;
constexpr int usb_timeout_ms = 200;
constexpr unsigned char latency_ms = 1;  // the least: samples come back within a millisecond
constexpr int serial_size = 64;

std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", value);
  return text;
}

class LibraryFtdiCalls final : public FtdiCalls {
 public:
  ~LibraryFtdiCalls() override { close(); }

  int open(const FtdiAddress& address, uint8_t outputs, uint32_t hold_ns) override {
    close();
    context_ = ftdi_new();
    if (context_ == nullptr) return fail(FtdiError::failed, "libftdi could not start");
    context_->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
    ftdi_device_list* devices = nullptr;
    const int found = ftdi_usb_find_all(context_, &devices, address.vendor, address.product);
    if (found < 0) {
      const int result = fail(FtdiError::failed, ftdi_get_error_string(context_));
      close();
      return result;
    }
    const int result = open_among(devices, address, outputs, hold_ns);
    // The list before the context: freeing the context ends libusb, which the list refers to.
    ftdi_list_free(&devices);
    if (result < 0) close();
    return result;
  }

  int write(const uint8_t* states, int count) override {
    if (!opened_) return static_cast<int>(FtdiError::gone);
    const int written = ftdi_write_data(context_, states, count);
    return written < 0 ? gone() : written;
  }

  int read(uint8_t* samples, int count) override {
    if (!opened_) return static_cast<int>(FtdiError::gone);
    const int read = ftdi_read_data(context_, samples, count);
    return read < 0 ? gone() : read;
  }

  int read_pins(uint8_t& pins) override {
    if (!opened_) return static_cast<int>(FtdiError::gone);
    unsigned char value = 0;
    if (ftdi_read_pins(context_, &value) < 0) return gone();
    pins = value;
    return 0;
  }

  void close() override {
    if (context_ == nullptr) return;
    // The bit mode stays: the pins keep their last state. Releasing the interface gives it back
    // to ftdi_sio (libusb's automatic detach reattaches the driver on release).
    if (opened_) ftdi_usb_close(context_);
    ftdi_free(context_);
    context_ = nullptr;
    opened_ = false;
  }

  std::string text() const override { return text_; }

 private:
  int open_among(ftdi_device_list* devices, const FtdiAddress& address, uint8_t outputs,
                 uint32_t hold_ns) {
    if (devices == nullptr) {
      return fail(FtdiError::no_adapter,
                  address.vendor == 0
                      ? "no FTDI adapter is plugged in (none of FTDI's ids in lsusb)"
                      : "no adapter " + hex4(address.vendor) + ":" + hex4(address.product) +
                            " is plugged in");
    }
    std::string serials;
    unsigned place = 0;
    for (ftdi_device_list* device = devices; device != nullptr; device = device->next) {
      if (address.serial.empty() && place++ != address.index) continue;
      if (!address.serial.empty()) {
        char serial[serial_size] = "";
        if (const int denied = probe(device->dev); denied != 0) return denied;
        if (ftdi_usb_get_strings(context_, device->dev, nullptr, 0, nullptr, 0, serial,
                                 serial_size) < 0) {
          continue;
        }
        if (address.serial != serial) {
          serials.append(serials.empty() ? "" : ", ").append(serial);
          continue;
        }
      }
      return open_device(device->dev, address, outputs, hold_ns);
    }
    if (!address.serial.empty()) {
      return fail(FtdiError::no_such_serial,
                  "no adapter has the serial " + address.serial + "; plugged in: " + serials);
    }
    return fail(FtdiError::no_such_serial, "only " + std::to_string(place) +
                                               " such adapters are plugged in, so there is no "
                                               "index " +
                                               std::to_string(address.index));
  }

  // libftdi says only that libusb_open failed: libusb itself tells a denied device apart.
  int probe(libusb_device* device) {
    libusb_device_handle* handle = nullptr;
    const int opened = libusb_open(device, &handle);
    if (opened == LIBUSB_ERROR_ACCESS) {
      return fail(FtdiError::no_permission, "permission denied on USB device " +
                                                std::to_string(libusb_get_bus_number(device)) +
                                                "-" +
                                                std::to_string(libusb_get_device_address(device)));
    }
    if (opened == 0) libusb_close(handle);
    return 0;
  }

  int open_device(libusb_device* device, const FtdiAddress& address, uint8_t outputs,
                  uint32_t hold_ns) {
    if (const int denied = probe(device); denied != 0) return denied;
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) == 0) {
      const int interfaces = config->bNumInterfaces;
      libusb_free_config_descriptor(config);
      if (address.channel >= interfaces) {
        return fail(FtdiError::no_channel, "the chip has " + std::to_string(interfaces) +
                                               (interfaces == 1 ? " channel" : " channels"));
      }
    }
    ftdi_set_interface(context_, static_cast<ftdi_interface>(INTERFACE_A + address.channel));
    const int opened = ftdi_usb_open_dev(context_, device);
    if (opened == -5) {
      return fail(FtdiError::busy, "another program or driver holds it (" +
                                       std::string(ftdi_get_error_string(context_)) + ")");
    }
    if (opened < 0) return fail(FtdiError::failed, ftdi_get_error_string(context_));
    opened_ = true;
    context_->usb_read_timeout = usb_timeout_ms;
    context_->usb_write_timeout = usb_timeout_ms;
    const uint64_t states_per_second = 1'000'000'000ull / hold_ns;
    const int rate =
        static_cast<int>((states_per_second + states_per_rate_unit - 1) / states_per_rate_unit);
    if (ftdi_set_latency_timer(context_, latency_ms) < 0 || ftdi_tcioflush(context_) < 0 ||
        ftdi_set_bitmode(context_, outputs, BITMODE_SYNCBB) < 0 ||
        ftdi_set_baudrate(context_, rate) < 0) {
      return fail(FtdiError::failed,
                  std::string("cannot set the bit-bang mode: ") + ftdi_get_error_string(context_));
    }
    return 0;
  }

  int gone() {
    text_ = ftdi_get_error_string(context_);
    return static_cast<int>(FtdiError::gone);
  }

  // The caller closes the context.
  int fail(FtdiError error, std::string text) {
    text_ = std::move(text);
    return static_cast<int>(error);
  }

  ftdi_context* context_ = nullptr;
  bool opened_ = false;
  std::string text_;
};

}  // namespace

FtdiCalls& system_ftdi_calls() {
  static LibraryFtdiCalls calls;
  return calls;
}

}  // namespace sb
