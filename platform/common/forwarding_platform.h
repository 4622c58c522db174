#pragma once
// The base of every platform that decorates another one (records, traces or checks what a
// program does with it): each operation goes on to the inner platform unchanged, with its
// arguments and its answer, so that a decorator overrides only what it changes and an operation
// added to Platform reaches the inner platform through every decorator without being written
// out in each. An override that means to pass the call on calls the inner platform itself
// (inner() or its own reference to it).

#include <cstdint>

#include "runtime/platform.h"

namespace sb {

class ForwardingPlatform : public Platform {
 public:
  constexpr explicit ForwardingPlatform(Platform& inner) : inner_(inner) {}
  ForwardingPlatform(const ForwardingPlatform&) = delete;
  ForwardingPlatform& operator=(const ForwardingPlatform&) = delete;

  void write_data_port(uint8_t value) override { inner_.write_data_port(value); }
  void write_control_port(uint8_t value) override { inner_.write_control_port(value); }
  uint8_t read_status_port() override { return inner_.read_status_port(); }
  WallTime read_wall_clock() override { return inner_.read_wall_clock(); }
  CalendarDate read_date() override { return inner_.read_date(); }
  TickHandler read_tick_handler() override { return inner_.read_tick_handler(); }
  void install_tick_handler(TickHandler handler) override { inner_.install_tick_handler(handler); }
  void clear_screen() override { inner_.clear_screen(); }
  void move_cursor(uint8_t column, uint8_t row) override { inner_.move_cursor(column, row); }
  void set_text_colour(uint8_t colour) override { inner_.set_text_colour(colour); }
  void set_background_colour(uint8_t colour) override { inner_.set_background_colour(colour); }
  void write_character(uint8_t cp437) override { inner_.write_character(cp437); }
  void write_text(const char* cp437) override { inner_.write_text(cp437); }
  void write_number(int32_t value, uint8_t width) override { inner_.write_number(value, width); }
  uint8_t read_key() override { return inner_.read_key(); }
  bool keys_ended() override { return inner_.keys_ended(); }
  void take_back_last_command() override { inner_.take_back_last_command(); }
  void speaker_on(uint16_t frequency_hz) override { inner_.speaker_on(frequency_hz); }
  void speaker_off() override { inner_.speaker_off(); }
  void wait_milliseconds(uint16_t milliseconds) override { inner_.wait_milliseconds(milliseconds); }
  void lock_tick() override { inner_.lock_tick(); }
  void unlock_tick() override { inner_.unlock_tick(); }
  void end_program(int exit_code) override { inner_.end_program(exit_code); }
  void entry_dialog_changed(const EntryDialogState& state) override {
    inner_.entry_dialog_changed(state);
  }

 protected:
  ~ForwardingPlatform() = default;
  Platform& inner() const { return inner_; }

 private:
  Platform& inner_;
};

}  // namespace sb
