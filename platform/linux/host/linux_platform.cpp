#include "host/linux_platform.h"

#include <sched.h>

#include <cstring>

#include "tick/local_clock.h"

namespace sb {
namespace {

// Set on the tick thread, whose operations need no lock (see the header).
thread_local bool on_tick_thread = false;

// The cells are plain bytes: one comparison of the whole buffer is the cheapest.
bool same_cells(const ScreenCells& a, const ScreenCells& b) {
  static_assert(sizeof(ScreenCells) == sizeof(ScreenCell) * screen_columns * screen_rows);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

LinuxPlatform::LinuxPlatform(std::unique_ptr<PortBackend> port, VirtualBoardConfig board,
                             std::unique_ptr<Speaker> speaker, KeyQueue& keys, TickPeriod period)
    : port_(std::move(port)),
      board_(board),
      speaker_(std::move(speaker)),
      keys_(keys),
      tick_([this](uint64_t) { run_tick(); }, period) {}

LinuxPlatform::~LinuxPlatform() { stop_tick(); }

// The tick's writes are one frame, which the port sends at the tick's end; each write of the
// main context is a frame of its own, sent at once.
void LinuxPlatform::write_data_port(uint8_t value) {
  if (on_tick_thread) return write_data_through(value);
  std::lock_guard<std::mutex> guard(port_mutex_);
  if (port_closed_) return;
  write_data_through(value);
  if (port_) port_->end_frame();
}

void LinuxPlatform::write_control_port(uint8_t value) {
  std::lock_guard<std::mutex> guard(port_mutex_);
  if (port_closed_ || !port_) return;
  port_->write_control(value);
  port_->end_frame();
}

uint8_t LinuxPlatform::read_status_port() {
  if (on_tick_thread) return read_status_through();
  std::lock_guard<std::mutex> guard(port_mutex_);
  return port_closed_ ? 0 : read_status_through();
}

void LinuxPlatform::write_data_through(uint8_t value) {
  if (port_) port_->write_data(value);
  board_.write_data_port(value);
}

uint8_t LinuxPlatform::read_status_through() {
  return port_ ? port_->read_status() : board_.read_status_port();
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

template <typename Operation>
void LinuxPlatform::on_screen(Operation operation) {
  if (on_tick_thread) return operation(screen_);
  std::lock_guard<std::mutex> guard(screen_mutex_);
  operation(screen_);
  if (!same_cells(published_, screen_.cells())) {
    published_ = screen_.cells();
    screen_version_.fetch_add(1, std::memory_order_acq_rel);
  }
}

void LinuxPlatform::clear_screen() {
  on_screen([](TextScreen& screen) { screen.clear(); });
}

void LinuxPlatform::move_cursor(uint8_t column, uint8_t row) {
  on_screen([=](TextScreen& screen) { screen.move_cursor(column, row); });
}

void LinuxPlatform::set_text_colour(uint8_t colour) {
  on_screen([=](TextScreen& screen) { screen.set_text_colour(colour); });
}

void LinuxPlatform::set_background_colour(uint8_t colour) {
  on_screen([=](TextScreen& screen) { screen.set_background_colour(colour); });
}

void LinuxPlatform::write_character(uint8_t cp437) {
  on_screen([=](TextScreen& screen) { screen.write_character(cp437); });
}

void LinuxPlatform::write_text(const char* cp437) {
  on_screen([=](TextScreen& screen) { screen.write_text(cp437); });
}

void LinuxPlatform::write_number(int32_t value, uint8_t width) {
  on_screen([=](TextScreen& screen) { screen.write_number(value, width); });
}

bool LinuxPlatform::publish_screen() {
  // Only the tick thread writes the buffer now, so it is compared without the lock.
  if (same_cells(published_, screen_.cells())) return false;
  std::lock_guard<std::mutex> guard(screen_mutex_);
  published_ = screen_.cells();
  screen_version_.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

void LinuxPlatform::copy_screen(ScreenCells& cells) {
  std::lock_guard<std::mutex> guard(screen_mutex_);
  cells = published_;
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
  stop_tick();  // the tick's port operations take no lock: no tick may run from here on
  {
    std::lock_guard<std::mutex> guard(speaker_mutex_);
    if (speaker_) speaker_->tone_off();
  }
  std::lock_guard<std::mutex> guard(port_mutex_);
  if (port_closed_) return;
  if (exit_writes != nullptr) {
    if (exit_writes->control && port_) port_->write_control(exit_writes->control_value);
    write_data_through(exit_writes->data_value);
    if (port_) port_->end_frame();
  }
  port_closed_ = true;
  port_.reset();  // releases the device
}

void LinuxPlatform::run_tick() {
  on_tick_thread = true;
  std::lock_guard<std::mutex> guard(tick_mutex_);
  if (handler_.routine == nullptr) return;
  handler_();
  if (port_) port_->end_frame();
  tick_changed_screen_ = publish_screen();
  tick_processor_.store(sched_getcpu(), std::memory_order_relaxed);
  if (after_tick_) after_tick_();
}

}  // namespace sb
