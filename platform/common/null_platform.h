#pragma once
// A platform on which every operation does nothing: writes go nowhere, the status port reads every
// input idle, the clocks stand at their zero values and the key read gives "x". Test and
// measuring platforms derive from it and override only what they look at.

#include <cstdint>

#include "runtime/platform.h"

namespace sb {

class NullPlatform : public Platform {
 public:
  void write_data_port(uint8_t) override {}
  void write_control_port(uint8_t) override {}
  uint8_t read_status_port() override { return 0x7F; }
  WallTime read_wall_clock() override { return {}; }
  CalendarDate read_date() override { return {}; }
  TickHandler read_tick_handler() override { return installed_; }
  void install_tick_handler(TickHandler handler) override { installed_ = handler; }
  void clear_screen() override {}
  void move_cursor(uint8_t, uint8_t) override {}
  void set_text_colour(uint8_t) override {}
  void set_background_colour(uint8_t) override {}
  void write_character(uint8_t) override {}
  void write_text(const char*) override {}
  void write_number(int32_t, uint8_t) override {}
  uint8_t read_key() override { return 'x'; }
  void speaker_on(uint16_t) override {}
  void speaker_off() override {}
  void wait_milliseconds(uint16_t) override {}
  void lock_tick() override {}
  void unlock_tick() override {}
  void end_program(int) override {}

 protected:
  ~NullPlatform() = default;
  TickHandler installed_;
};

}  // namespace sb
