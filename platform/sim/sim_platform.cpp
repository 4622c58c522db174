#include "sim_platform.h"

#include "dumps.h"
#include "script_end.h"

namespace sb {
namespace {

void previous_handler(void*) {}

}  // namespace

SimPlatform::SimPlatform(VirtualBoardConfig board, bool trace_ports)
    : board_(board), trace_ports_(trace_ports) {}

TickHandler SimPlatform::start_handler() { return TickHandler{&previous_handler, nullptr}; }

void SimPlatform::attach(std::ostream& trace, std::ostream& errors) {
  trace_ = &trace;
  errors_ = &errors;
}

void SimPlatform::report(const char* message) {
  if (errors_ != nullptr) *errors_ << "error: " << message << '\n';
}

void SimPlatform::trace_port(char port, uint8_t value) {
  if (!trace_ports_ || trace_ == nullptr) return;
  *trace_ << port << ' ';
  write_hex_byte(*trace_, value);
  *trace_ << '\n';
}

void SimPlatform::queue_keys(std::span<const uint8_t> keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

void SimPlatform::fire_tick() {
  ++ticks_;
  if (trace_ != nullptr) *trace_ << "tick " << ticks_ << '\n';
  if (lock_depth_ > 0) report("a tick fired while the main context holds the tick lock");
  in_tick_ = true;
  installed_();
  in_tick_ = false;
  if (after_tick_) after_tick_();
}

void SimPlatform::advance_wall_clock(uint32_t hundredths) {
  constexpr uint64_t day = 24ull * 60 * 60 * 100;
  uint64_t now = ((wall_time_.hour * 60ull + wall_time_.minute) * 60 + wall_time_.second) * 100 +
                 wall_time_.hundredths;
  now = (now + hundredths) % day;
  wall_time_.hundredths = static_cast<uint16_t>(now % 100);
  wall_time_.second = static_cast<uint16_t>(now / 100 % 60);
  wall_time_.minute = static_cast<uint16_t>(now / 6000 % 60);
  wall_time_.hour = static_cast<uint16_t>(now / 360000);
}

void SimPlatform::write_data_port(uint8_t value) {
  trace_port('D', value);
  board_.write_data_port(value);
}

void SimPlatform::write_control_port(uint8_t value) { trace_port('C', value); }

uint8_t SimPlatform::read_status_port() {
  const uint8_t status = board_.read_status_port();
  trace_port('S', status);
  return status;
}

TickHandler SimPlatform::read_tick_handler() {
  if (trace_ != nullptr) *trace_ << "hook saved\n";
  return installed_;
}

void SimPlatform::install_tick_handler(TickHandler handler) {
  installed_ = handler;
  if (trace_ != nullptr) {
    *trace_ << (handler == start_handler() ? "hook restored\n" : "hook installed\n");
  }
}

void SimPlatform::clear_screen() {
  screen_.clear();
  if (trace_ != nullptr) *trace_ << "cls\n";
}

uint8_t SimPlatform::read_key() {
  if (in_tick_) {
    // The tick never waits for the keyboard; pulling events here would run a tick inside a tick.
    report("the tick read a key");
    return 0;
  }
  if (lock_depth_ > 0) report("the main context waits for a key while it holds the tick lock");
  while (keys_.empty()) {
    if (!pump_ || !pump_()) {
      if (trace_ != nullptr) *trace_ << "eof running\n";
      throw ScriptEnded{};
    }
  }
  const uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

void SimPlatform::speaker_on(uint16_t frequency_hz) {
  if (trace_ != nullptr) *trace_ << "spk " << frequency_hz << '\n';
}

void SimPlatform::speaker_off() {
  if (trace_ != nullptr) *trace_ << "spk off\n";
}

void SimPlatform::wait_milliseconds(uint16_t milliseconds) {
  if (trace_ != nullptr) *trace_ << "wait " << milliseconds << '\n';
}

void SimPlatform::lock_tick() {
  if (in_tick_) report("the tick took the tick lock that the platform holds for it");
  if (lock_depth_ > 0) report("the tick lock was taken twice");
  ++lock_depth_;
}

void SimPlatform::unlock_tick() {
  if (lock_depth_ == 0) {
    report("the tick lock was released without being held");
    return;
  }
  --lock_depth_;
}

void SimPlatform::end_program(int exit_code) {
  if (trace_ != nullptr) *trace_ << "exit " << exit_code << '\n';
}

}  // namespace sb
