#include "linux_platform.h"

#include "local_clock.h"

namespace sb {

LinuxPlatform::LinuxPlatform(std::unique_ptr<PortBackend> port, VirtualBoardConfig board,
                             std::unique_ptr<Speaker> speaker, KeyQueue& keys, TickPeriod period)
    : port_(std::move(port)),
      board_(board),
      speaker_(std::move(speaker)),
      keys_(keys),
      tick_([this](uint64_t) { run_tick(); }, period) {}

LinuxPlatform::~LinuxPlatform() { stop_tick(); }

void LinuxPlatform::write_data_port(uint8_t value) {
  std::lock_guard<std::mutex> guard(port_mutex_);
  if (port_closed_) return;
  if (port_) port_->write_data(value);
  board_.write_data_port(value);
}

void LinuxPlatform::write_control_port(uint8_t value) {
  std::lock_guard<std::mutex> guard(port_mutex_);
  if (port_closed_) return;
  if (port_) port_->write_control(value);
}

uint8_t LinuxPlatform::read_status_port() {
  std::lock_guard<std::mutex> guard(port_mutex_);
  if (port_) return port_closed_ ? 0 : port_->read_status();
  return board_.read_status_port();
}

WallTime LinuxPlatform::read_wall_clock() { return read_local_wall_time(); }
CalendarDate LinuxPlatform::read_date() { return read_local_date(); }

TickHandler LinuxPlatform::read_tick_handler() {
  std::lock_guard<std::mutex> guard(tick_mutex_);
  return handler_;
}

void LinuxPlatform::install_tick_handler(TickHandler handler) {
  // The tick holds this lock for its whole run, so once it is taken no tick of the old handler
  // is under way, and none starts after it is released.
  std::lock_guard<std::mutex> guard(tick_mutex_);
  handler_ = handler;
}

void LinuxPlatform::clear_screen() {
  std::lock_guard<std::mutex> guard(screen_mutex_);
  screen_.clear();
}

void LinuxPlatform::move_cursor(uint8_t column, uint8_t row) {
  std::lock_guard<std::mutex> guard(screen_mutex_);
  screen_.move_cursor(column, row);
}

void LinuxPlatform::set_text_colour(uint8_t colour) {
  std::lock_guard<std::mutex> guard(screen_mutex_);
  screen_.set_text_colour(colour);
}

void LinuxPlatform::set_background_colour(uint8_t colour) {
  std::lock_guard<std::mutex> guard(screen_mutex_);
  screen_.set_background_colour(colour);
}

void LinuxPlatform::write_character(uint8_t cp437) {
  std::lock_guard<std::mutex> guard(screen_mutex_);
  screen_.write_character(cp437);
}

void LinuxPlatform::write_text(const char* cp437) {
  std::lock_guard<std::mutex> guard(screen_mutex_);
  screen_.write_text(cp437);
}

void LinuxPlatform::write_number(int32_t value, uint8_t width) {
  std::lock_guard<std::mutex> guard(screen_mutex_);
  screen_.write_number(value, width);
}

void LinuxPlatform::copy_screen(ScreenCells& cells) {
  std::lock_guard<std::mutex> guard(screen_mutex_);
  cells = screen_.cells();
}

uint8_t LinuxPlatform::read_key() { return keys_.pop(); }

void LinuxPlatform::speaker_on(uint16_t frequency_hz) {
  std::lock_guard<std::mutex> guard(speaker_mutex_);
  if (speaker_) speaker_->tone_on(frequency_hz);
}

void LinuxPlatform::speaker_off() {
  std::lock_guard<std::mutex> guard(speaker_mutex_);
  if (speaker_) speaker_->tone_off();
}

void LinuxPlatform::wait_milliseconds(uint16_t milliseconds) {
  constexpr uint64_t ns_per_ms = 1'000'000;
  sleep_until_monotonic(monotonic_now_ns() + uint64_t{milliseconds} * ns_per_ms);
}

void LinuxPlatform::lock_tick() { tick_mutex_.lock(); }
void LinuxPlatform::unlock_tick() { tick_mutex_.unlock(); }

void LinuxPlatform::end_program(int exit_code) {
  if (on_end_) on_end_(exit_code);
}

void LinuxPlatform::start_tick() { tick_.start(); }

void LinuxPlatform::stop_tick() {
  install_tick_handler(TickHandler{});
  tick_.stop();
}

void LinuxPlatform::close_port(const PortExitWrites* exit_writes) {
  {
    std::lock_guard<std::mutex> guard(speaker_mutex_);
    if (speaker_) speaker_->tone_off();
  }
  std::lock_guard<std::mutex> guard(port_mutex_);
  if (port_closed_) return;
  if (exit_writes != nullptr) {
    if (exit_writes->control && port_) port_->write_control(exit_writes->control_value);
    if (port_) port_->write_data(exit_writes->data_value);
    board_.write_data_port(exit_writes->data_value);
  }
  port_closed_ = true;
  port_.reset();  // releases the device
}

void LinuxPlatform::run_tick() {
  std::lock_guard<std::mutex> guard(tick_mutex_);
  if (handler_.routine == nullptr) return;
  handler_();
  if (after_tick_) after_tick_();
}

}  // namespace sb
