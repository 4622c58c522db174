#include "ports/gpio_port.h"

#include <fcntl.h>
#include <linux/gpio.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ports/port_crash_gate.h"

namespace sb {
namespace {

constexpr char consumer[] = "scoreboard";

class SystemGpioCalls final : public GpioCalls {
 public:
  int open_device(const char* path) override {
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    return fd >= 0 ? fd : -errno;
  }
  int control(int fd, unsigned long request, void* argument) override {
    int result;
    do {
      result = ::ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result >= 0 ? 0 : -errno;
  }
  void close_device(int fd) override { ::close(fd); }
};

// The request's lines in the pin table's order: bit n of a value is board line n.
constexpr uint64_t board_bits(bool outputs) {
  uint64_t bits = 0;
  for (std::size_t line = 0; line < board_line_count; ++line) {
    if (is_output(pin_table[line]) == outputs) bits |= uint64_t{1} << line;
  }
  return bits;
}
constexpr uint64_t output_bits = board_bits(true);
constexpr uint64_t input_bits = board_bits(false);

class GpioPort final : public PortBackend {
 public:
  GpioPort(GpioCalls& calls, int lines_fd) : calls_(calls), lines_fd_(lines_fd) {}
  ~GpioPort() override { calls_.close_device(lines_fd_); }
  GpioPort(const GpioPort&) = delete;
  GpioPort& operator=(const GpioPort&) = delete;

  void write_data(uint8_t value) override {
    const PortCrashGate::Pass pass(gate_);
    if (pass.open()) set_outputs(value);
  }
  // A GPIO header carries no control lines: the board reads none.
  void write_control(uint8_t) override {}
  uint8_t read_status() override {
    const PortCrashGate::Pass pass(gate_);
    if (!pass.open()) return open_status;
    gpio_v2_line_values values{};
    values.mask = input_bits;
    const int result = calls_.control(lines_fd_, GPIO_V2_LINE_GET_VALUES_IOCTL, &values);
    if (result < 0) {
      failures_->count(-result);
      return open_status;
    }
    return status_from_gpio(static_cast<uint16_t>(values.bits & input_bits));
  }

  void write_exit_values_at_crash(const PortExitWrites& writes) noexcept override {
    gate_.close();
    set_outputs(writes.data_value);
  }

 private:
  void set_outputs(uint8_t value) {
    gpio_v2_line_values values{};
    values.bits = gpio_outputs(value);
    values.mask = output_bits;
    if (const int result = calls_.control(lines_fd_, GPIO_V2_LINE_SET_VALUES_IOCTL, &values);
        result < 0) {
      failures_->count(-result);
    }
  }

  GpioCalls& calls_;
  int lines_fd_;
  PortCrashGate gate_;
};

std::string open_failure(const std::string& chip, int error) {
  const std::string what = "cannot open " + chip + ": ";
  switch (error) {
    case ENOENT:
      return what + "no such GPIO chip. List the chips with `gpiodetect` or `ls /dev/gpiochip*`.";
    case EACCES:
    case EPERM:
      return what +
             "permission denied. Install the package's udev rule and join the scoreboard group "
             "with `sudo usermod -aG scoreboard $USER`, then log out and in again.";
    default: return what + std::strerror(error) + ".";
  }
}

std::string line_list(const GpioAddress& address) {
  std::string text;
  for (std::size_t line = 0; line < gpio_board_lines; ++line) {
    text.append(line == 0 ? "" : ",").append(std::to_string(address.lines[line]));
  }
  return text;
}

// Which line another consumer holds, for the message.
std::string busy_failure(GpioCalls& calls, int chip_fd, const GpioAddress& address) {
  for (std::size_t line = 0; line < gpio_board_lines; ++line) {
    gpio_v2_line_info info{};
    info.offset = address.lines[line];
    if (calls.control(chip_fd, GPIO_V2_GET_LINEINFO_IOCTL, &info) == 0 &&
        (info.flags & GPIO_V2_LINE_FLAG_USED) != 0) {
      const std::string holder = info.consumer[0] != 0 ? info.consumer : "the kernel";
      return "cannot take line " + std::to_string(address.lines[line]) + " (" +
             std::string(pin_table[line].name) + ") of " + address.chip + ": " + holder +
             " holds it. Free it (a driver or an overlay in config.txt) or give other lines.";
    }
  }
  return "cannot take the lines " + line_list(address) + " of " + address.chip +
         ": another program holds one of them.";
}

}  // namespace

GpioCalls& system_gpio_calls() {
  static SystemGpioCalls calls;
  return calls;
}

OpenedPort open_gpio_port(const PortChoice& choice, GpioCalls& calls) {
  const GpioAddress& address = choice.gpio;
  const int chip_fd = calls.open_device(address.chip.c_str());
  if (chip_fd < 0) return OpenedPort::failed(open_failure(address.chip, -chip_fd));
  gpiochip_info chip{};
  if (const int result = calls.control(chip_fd, GPIO_GET_CHIPINFO_IOCTL, &chip); result < 0) {
    calls.close_device(chip_fd);
    return OpenedPort::failed(address.chip + " is not a GPIO chip (" + std::strerror(-result) +
                              "): name one of `ls /dev/gpiochip*`.");
  }
  for (std::size_t line = 0; line < gpio_board_lines; ++line) {
    if (address.lines[line] >= chip.lines) {
      calls.close_device(chip_fd);
      return OpenedPort::failed(
          address.chip + " (" + chip.label + ") has lines 0 to " + std::to_string(chip.lines - 1) +
          ", no line " + std::to_string(address.lines[line]) + " for " +
          std::string(pin_table[line].name) +
          ". Name the chip of the header (on a Raspberry Pi 5 with an older kernel, gpiochip4) "
          "or give the lines as gpio:CHIP:LINES.");
    }
  }
  gpio_v2_line_request request{};
  for (std::size_t line = 0; line < gpio_board_lines; ++line) {
    request.offsets[line] = address.lines[line];
  }
  request.num_lines = gpio_board_lines;
  std::strncpy(request.consumer, consumer, sizeof request.consumer - 1);
  // Inputs pulled up, as a PC's status inputs are; the outputs low from the start.
  request.config.flags = GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_BIAS_PULL_UP;
  request.config.num_attrs = 2;
  request.config.attrs[0].attr.id = GPIO_V2_LINE_ATTR_ID_FLAGS;
  request.config.attrs[0].attr.flags = GPIO_V2_LINE_FLAG_OUTPUT;
  request.config.attrs[0].mask = output_bits;
  request.config.attrs[1].attr.id = GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES;
  request.config.attrs[1].attr.values = 0;
  request.config.attrs[1].mask = output_bits;
  const int result = calls.control(chip_fd, GPIO_V2_GET_LINE_IOCTL, &request);
  if (result < 0) {
    std::string failure = -result == EBUSY
                              ? busy_failure(calls, chip_fd, address)
                              : "cannot take the lines " + line_list(address) + " of " +
                                    address.chip + ": " + std::strerror(-result) + ".";
    calls.close_device(chip_fd);
    return OpenedPort::failed(failure);
  }
  // The request's descriptor holds the lines; the chip's is no longer needed.
  calls.close_device(chip_fd);
  return OpenedPort(std::make_unique<GpioPort>(calls, request.fd));
}

}  // namespace sb
