#include "ft232r_model.h"

#include <string>

namespace sb::vm {
namespace {

constexpr uint16_t ftdi_vendor = 0x0403;
constexpr uint16_t ft232r_product = 0x6001;
constexpr uint16_t ft232r_release = 0x0600;  // bcdDevice: how libftdi and ftdi_sio know an R chip
constexpr uint8_t packet_size = 64;
constexpr uint8_t modem_status[2] = {0x01, 0x60};
constexpr uint8_t in_endpoint = 1;
constexpr uint8_t out_endpoint = 2;

constexpr uint8_t device_descriptor[18] = {18,
                                           1,
                                           0x00,
                                           0x02,
                                           0,
                                           0,
                                           0,
                                           8,
                                           ftdi_vendor & 0xFF,
                                           ftdi_vendor >> 8,
                                           ft232r_product & 0xFF,
                                           ft232r_product >> 8,
                                           ft232r_release & 0xFF,
                                           ft232r_release >> 8,
                                           1,
                                           2,
                                           3,
                                           1};
constexpr uint8_t configuration_descriptor[32] = {
    9,    2,           32,
    0,    1,           1,
    0,    0xA0,        45,  // one interface, bus-powered, 90 mA
    9,    4,           0,
    0,    2,           0xFF,
    0xFF, 0xFF,        2,  // vendor class, two endpoints
    7,    5,           0x80 | in_endpoint,
    2,    packet_size, 0,
    0,  // bulk IN
    7,    5,           out_endpoint,
    2,    packet_size, 0,
    0};  // bulk OUT
const char* const strings[] = {nullptr, "FTDI", "FT232R USB UART", "SBEMU001"};

std::vector<uint8_t> string_descriptor(int index) {
  if (index == 0) return {4, 3, 0x09, 0x04};
  const std::string text = strings[index];
  std::vector<uint8_t> descriptor{static_cast<uint8_t>(2 + 2 * text.size()), 3};
  for (const char c : text) descriptor.insert(descriptor.end(), {static_cast<uint8_t>(c), 0});
  return descriptor;
}

// docs/wiring.md's FTDI table: D0 serial data, D1 latch, D2 shift clock, D3 aux, D4 keypad load
// on a keypad board or busy on a push-button board, D5 select, D6 paper end, D7 acknowledge.
constexpr uint8_t load_pin = 4;
struct InputPin {
  uint8_t pin;
  uint8_t status_bit;
  bool inverted;
};
constexpr InputPin input_wiring[] = {{5, 4, false}, {6, 5, false}, {7, 6, false}};
constexpr InputPin busy_wiring{4, 7, true};

// An R chip's baud rate from its divisor: 3 MHz over a divisor in eighths, the whole part in
// bits 0 to 13 of the value, the eighths coded in bits 14 and 15 and bit 0 of the index.
uint32_t baud_of(uint16_t value, uint16_t index) {
  constexpr uint32_t eighths_of_code[8] = {0, 4, 2, 1, 3, 5, 6, 7};
  const uint32_t whole = value & 0x3FFF;
  if (whole == 0 && (value >> 14) == 0) return 3'000'000;
  if (whole == 1 && (value >> 14) == 0) return 2'000'000;
  const uint32_t code = (value >> 14) | ((index & 1u) << 2);
  return static_cast<uint32_t>(3'000'000ull * 8 / (whole * 8 + eighths_of_code[code]));
}

}  // namespace

Ft232rModel::Ft232rModel(VirtualBoardConfig board, std::function<void(uint8_t)> state)
    : board_(board), state_(std::move(state)) {}

void Ft232rModel::power_up() {
  mode_ = 0;
  outputs_ = 0;
  pins_ = 0;
  samples_.clear();
}

uint8_t Ft232rModel::data_register(uint8_t pins) const {
  // Bits 0 to 3 are pins D0 to D3; bit 4 the load line, where D4 is an output.
  uint8_t value = static_cast<uint8_t>(pins & outputs_ & 0x0F);
  if ((outputs_ >> load_pin) & 1) value = static_cast<uint8_t>(value | (pins & (1u << load_pin)));
  return value;
}

uint8_t Ft232rModel::input_pins() const {
  const uint8_t status = board_.read_status_port();
  uint8_t pins = 0xFF;  // an open input reads high
  const auto wire = [&](const InputPin& input) {
    const bool high = (((status >> input.status_bit) & 1) != 0) != input.inverted;
    if (!high) pins = static_cast<uint8_t>(pins & ~(1u << input.pin));
  };
  for (const InputPin& input : input_wiring) wire(input);
  if (((outputs_ >> load_pin) & 1) == 0) wire(busy_wiring);
  return pins;
}

uint8_t Ft232rModel::pins_now() const {
  return static_cast<uint8_t>((pins_ & outputs_) | (input_pins() & ~outputs_));
}

void Ft232rModel::clock_out(const std::vector<uint8_t>& states, std::size_t count) {
  if (mode_ == 0) return;  // UART mode: serial data, no pin states
  for (std::size_t index = 0; index < count && index < states.size(); ++index) {
    // Synchronous bit-bang: the inputs are read, then the state goes out.
    if (mode_ == 4) samples_.push_back(pins_now());
    pins_ = states[index];
    const uint8_t value = data_register(pins_);
    board_.write_data_port(value);
    state_(value);
  }
}

Ft232rModel::Answer Ft232rModel::handle(const UsbRequest& request) {
  if (request.endpoint == 0) return control(request);
  if (!request.in && request.endpoint == out_endpoint) {
    clock_out(request.out, request.out.size());
    return {};
  }
  if (request.in && request.endpoint == in_endpoint) {
    Answer answer;
    if (samples_.empty()) answer.wait_ms = latency_ms_;
    // Whole packets while samples wait, each with the modem status first.
    while (answer.data.size() + packet_size <= request.length) {
      answer.data.insert(answer.data.end(), std::begin(modem_status), std::end(modem_status));
      for (int byte = 2; byte < packet_size && !samples_.empty(); ++byte) {
        answer.data.push_back(samples_.front());
        samples_.pop_front();
      }
      if (samples_.empty()) break;
    }
    return answer;
  }
  return {usb_stall, {}, 0};
}

Ft232rModel::Answer Ft232rModel::standard(const UsbRequest& request) {
  const uint8_t request_code = request.setup[1];
  const uint16_t value = static_cast<uint16_t>(request.setup[2] | request.setup[3] << 8);
  if (request_code == 6) {  // GET_DESCRIPTOR
    const uint8_t type = static_cast<uint8_t>(value >> 8);
    const uint8_t index = static_cast<uint8_t>(value & 0xFF);
    if (type == 1) return {0, {std::begin(device_descriptor), std::end(device_descriptor)}, 0};
    if (type == 2) {
      return {0, {std::begin(configuration_descriptor), std::end(configuration_descriptor)}, 0};
    }
    if (type == 3 && index < 4) return {0, string_descriptor(index), 0};
    return {usb_stall, {}, 0};  // no device qualifier, no BOS: a full-speed device
  }
  if (request_code == 0) return {0, {0, 0}, 0};  // GET_STATUS
  if (request_code == 8) return {0, {1}, 0};     // GET_CONFIGURATION
  if (request_code == 10) return {0, {0}, 0};    // GET_INTERFACE
  return {};  // SET_CONFIGURATION, SET_INTERFACE, CLEAR_FEATURE and the like
}

Ft232rModel::Answer Ft232rModel::control(const UsbRequest& request) {
  const uint8_t type = request.setup[0];
  if ((type & 0x60) == 0) return standard(request);
  const uint8_t code = request.setup[1];
  const uint16_t value = static_cast<uint16_t>(request.setup[2] | request.setup[3] << 8);
  switch (code) {
    case 0x00:  // reset; 1 purges what waits for the host, 2 what the host sent
      if (value == 0 || value == 1) samples_.clear();
      return {};
    case 0x03: {
      const auto index = static_cast<uint16_t>(request.setup[4] | request.setup[5] << 8);
      states_per_second_ = 16 * baud_of(value, index);
      return {};
    }
    case 0x09: latency_ms_ = static_cast<uint8_t>(value & 0xFF); return {};
    case 0x0A: return {0, {latency_ms_}, 0};
    case 0x0B:  // set bit mode: the outputs' mask, then the mode
      outputs_ = static_cast<uint8_t>(value & 0xFF);
      mode_ = static_cast<uint8_t>(value >> 8);
      return {};
    case 0x0C: return {0, {pins_now()}, 0};
    case 0x90: return {0, {0xFF, 0xFF}, 0};  // an empty EEPROM
    case 0x05: return {0, {0x01, 0x60}, 0};  // modem status
    default: return {};  // modem control, flow control, baud rate, data format, event chars
  }
}

}  // namespace sb::vm
