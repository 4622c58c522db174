#pragma once
// A platform in front of another one that watches what the program does with it: it keeps the
// data-port bytes of each tick and calls an observer with them when the tick has returned. Every
// operation is passed on unchanged.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/platform.h"

namespace sb::fuzz {

class CheckingPlatform final : public Platform {
 public:
  // Called after every tick with the data-port bytes that tick wrote.
  using TickObserver = std::function<void(const std::vector<uint8_t>& tick_writes)>;
  // Called with every data-port byte, in the tick or not.
  using WriteObserver = std::function<void(uint8_t byte)>;

  explicit CheckingPlatform(Platform& inner) : inner_(inner) {}
  CheckingPlatform(const CheckingPlatform&) = delete;
  CheckingPlatform& operator=(const CheckingPlatform&) = delete;

  void set_tick_observer(TickObserver observer) { tick_observer_ = std::move(observer); }
  void set_write_observer(WriteObserver observer) { write_observer_ = std::move(observer); }
  uint64_t ticks() const { return ticks_; }
  // Keys the program has read so far (from any thread).
  uint64_t keys_read() const { return keys_read_.load(); }
  // Every wait lasts at most this long: a key storm is not held up by the beeps of its keys.
  void limit_waits(uint16_t milliseconds) { wait_limit_ms_ = milliseconds; }

  void write_data_port(uint8_t value) override;
  void write_control_port(uint8_t value) override { inner_.write_control_port(value); }
  uint8_t read_status_port() override { return inner_.read_status_port(); }
  WallTime read_wall_clock() override { return inner_.read_wall_clock(); }
  CalendarDate read_date() override { return inner_.read_date(); }
  TickHandler read_tick_handler() override;
  void install_tick_handler(TickHandler handler) override;
  void clear_screen() override { inner_.clear_screen(); }
  void move_cursor(uint8_t column, uint8_t row) override { inner_.move_cursor(column, row); }
  void set_text_colour(uint8_t colour) override { inner_.set_text_colour(colour); }
  void set_background_colour(uint8_t colour) override { inner_.set_background_colour(colour); }
  void write_character(uint8_t cp437) override { inner_.write_character(cp437); }
  void write_text(const char* cp437) override { inner_.write_text(cp437); }
  void write_number(int32_t value, uint8_t width) override { inner_.write_number(value, width); }
  uint8_t read_key() override {
    const uint8_t key = inner_.read_key();
    ++keys_read_;
    return key;
  }
  bool keys_ended() override { return inner_.keys_ended(); }
  void speaker_on(uint16_t frequency_hz) override { inner_.speaker_on(frequency_hz); }
  void speaker_off() override { inner_.speaker_off(); }
  void wait_milliseconds(uint16_t milliseconds) override {
    inner_.wait_milliseconds(milliseconds < wait_limit_ms_ ? milliseconds : wait_limit_ms_);
  }
  void lock_tick() override { inner_.lock_tick(); }
  void unlock_tick() override { inner_.unlock_tick(); }
  void end_program(int exit_code) override { inner_.end_program(exit_code); }

 private:
  static void watched_tick(void* self);

  Platform& inner_;
  TickHandler program_handler_;    // the handler the program installed, run by watched_tick
  TickHandler displaced_handler_;  // what the inner platform had before watched_tick
  bool watching_ = false;          // the inner platform runs watched_tick
  bool in_tick_ = false;
  std::vector<uint8_t> tick_writes_;
  TickObserver tick_observer_;
  WriteObserver write_observer_;
  uint64_t ticks_ = 0;
  std::atomic<uint64_t> keys_read_{0};
  uint16_t wait_limit_ms_ = UINT16_MAX;
};

}  // namespace sb::fuzz
