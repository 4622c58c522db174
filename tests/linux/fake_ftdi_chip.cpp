#include "fake_ftdi_chip.h"

namespace sb {
namespace {

// docs/wiring.md's FTDI table: D0 serial data, D1 latch, D2 shift clock, D3 aux, D4 keypad load
// (keypad board) or busy (button board), D5 select, D6 paper end, D7 acknowledge.
struct OutputPin {
  uint8_t ftdi_bit;
  uint8_t data_bit;
};
constexpr OutputPin output_pins[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
constexpr OutputPin load_pin{4, 4};
struct InputPin {
  uint8_t ftdi_bit;
  uint8_t status_bit;
  bool inverted;  // busy: the PC's port inverts the pin into the register
};
constexpr InputPin status_pins[] = {{5, 4, false}, {6, 5, false}, {7, 6, false}};
constexpr InputPin busy_pin{4, 7, true};

}  // namespace

uint8_t FakeFtdiChip::data_register(uint8_t state) const {
  uint8_t value = 0;
  for (const OutputPin& pin : output_pins) {
    if ((state >> pin.ftdi_bit) & 1) value = static_cast<uint8_t>(value | (1u << pin.data_bit));
  }
  if (keypad_ && ((state >> load_pin.ftdi_bit) & 1)) {
    value = static_cast<uint8_t>(value | (1u << load_pin.data_bit));
  }
  return value;
}

uint8_t FakeFtdiChip::input_pins() const {
  const uint8_t status = board_.read_status_port();
  uint8_t pins = 0;
  const auto level = [&](const InputPin& pin) {
    const bool bit = ((status >> pin.status_bit) & 1) != 0;
    if (bit != pin.inverted) pins = static_cast<uint8_t>(pins | (1u << pin.ftdi_bit));
  };
  for (const InputPin& pin : status_pins) level(pin);
  if (!keypad_) level(busy_pin);
  return pins;
}

int FakeFtdiChip::open(const FtdiAddress&, uint8_t outputs, uint32_t hold_ns) {
  const std::lock_guard<std::mutex> guard(mutex_);
  if (refusal_ != FtdiError::none) {
    const FtdiError refusal = refusal_;
    refusal_ = FtdiError::none;
    return static_cast<int>(refusal);
  }
  if (!present_) return static_cast<int>(FtdiError::no_adapter);
  open_ = true;
  outputs_ = outputs;
  hold_ns_ = hold_ns;
  pins_ = 0;
  samples_.clear();
  sessions_.emplace_back();
  return 0;
}

int FakeFtdiChip::write(const uint8_t* states, int count) {
  std::unique_lock<std::mutex> lock(mutex_);
  released_.wait(lock, [&] { return !stalled_; });
  if (!open_ || !present_) return static_cast<int>(FtdiError::gone);
  ++write_calls_;
  for (int index = 0; index < count; ++index) {
    if (left_before_pull_ == 0) {
      present_ = false;
      open_ = false;
      return static_cast<int>(FtdiError::gone);
    }
    if (left_before_pull_ != SIZE_MAX) --left_before_pull_;
    // Synchronous bit-bang: the inputs are sampled, then the state goes out.
    samples_.push_back(static_cast<uint8_t>((pins_ & outputs_) | (input_pins() & ~outputs_)));
    pins_ = states[index];
    board_.write_data_port(data_register(pins_));
    sessions_.back().push_back(data_register(pins_));
    ++written_;
  }
  return count;
}

int FakeFtdiChip::read(uint8_t* samples, int count) {
  const std::lock_guard<std::mutex> guard(mutex_);
  if (!open_) return static_cast<int>(FtdiError::gone);
  const int taken = std::min(count, static_cast<int>(samples_.size()));
  std::copy_n(samples_.begin(), taken, samples);
  samples_.erase(samples_.begin(), samples_.begin() + taken);
  return taken;
}

int FakeFtdiChip::read_pins(uint8_t& pins) {
  const std::lock_guard<std::mutex> guard(mutex_);
  if (!open_) return static_cast<int>(FtdiError::gone);
  pins_read_after_.push_back(written_);
  pins = static_cast<uint8_t>((pins_ & outputs_) | (input_pins() & ~outputs_));
  return 0;
}

void FakeFtdiChip::close() {
  const std::lock_guard<std::mutex> guard(mutex_);
  open_ = false;
}

std::vector<std::vector<uint8_t>> FakeFtdiChip::sessions() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  return sessions_;
}
std::size_t FakeFtdiChip::write_calls() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  return write_calls_;
}
std::vector<std::size_t> FakeFtdiChip::pins_read_after() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  return pins_read_after_;
}
uint8_t FakeFtdiChip::outputs_asked() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  return outputs_;
}
uint32_t FakeFtdiChip::hold_asked() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  return hold_ns_;
}
void FakeFtdiChip::set_keypad(uint8_t keys) {
  const std::lock_guard<std::mutex> guard(mutex_);
  board_.set_keypad(keys);
}
void FakeFtdiChip::set_buttons(uint8_t value) {
  const std::lock_guard<std::mutex> guard(mutex_);
  board_.set_buttons(value);
}
void FakeFtdiChip::pull_out_after(std::size_t states) {
  const std::lock_guard<std::mutex> guard(mutex_);
  left_before_pull_ = states;
}
void FakeFtdiChip::plug_in() {
  const std::lock_guard<std::mutex> guard(mutex_);
  present_ = true;
  left_before_pull_ = SIZE_MAX;
}
void FakeFtdiChip::refuse_open(FtdiError error) {
  const std::lock_guard<std::mutex> guard(mutex_);
  refusal_ = error;
}
void FakeFtdiChip::stall() {
  const std::lock_guard<std::mutex> guard(mutex_);
  stalled_ = true;
}
void FakeFtdiChip::release() {
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    stalled_ = false;
  }
  released_.notify_all();
}

}  // namespace sb
