#pragma once
// A platform that throws its output away: port writes, screen writes, the speaker and waits cost
// nothing, so a measurement of a tick sees only the program's own work. The wall clock moves one
// tick period on every read, as it does between two ticks of the PC's timer.

#include <cstdint>
#include <deque>

#include "runtime/platform.h"

namespace sb::bench {

class DiscardPlatform final : public Platform {
 public:
  // Keys that read_key hands out, in order; "x" once they run out.
  void queue_key(uint8_t key) { keys_.push_back(key); }
  uint64_t port_writes() const { return port_writes_; }

  void write_data_port(uint8_t value) override;
  void write_control_port(uint8_t value) override;
  uint8_t read_status_port() override;
  WallTime read_wall_clock() override;
  CalendarDate read_date() override { return CalendarDate{}; }
  TickHandler read_tick_handler() override { return handler_; }
  void install_tick_handler(TickHandler handler) override { handler_ = handler; }
  void clear_screen() override {}
  void move_cursor(uint8_t, uint8_t) override {}
  void set_text_colour(uint8_t) override {}
  void set_background_colour(uint8_t) override {}
  void write_character(uint8_t) override {}
  void write_text(const char*) override {}
  void write_number(int32_t, uint8_t) override {}
  uint8_t read_key() override;
  void speaker_on(uint16_t) override {}
  void speaker_off() override {}
  void wait_milliseconds(uint16_t) override {}
  void lock_tick() override {}
  void unlock_tick() override {}
  void end_program(int) override {}

 private:
  std::deque<uint8_t> keys_;
  TickHandler handler_;
  uint64_t wall_reads_ = 0;
  uint64_t port_writes_ = 0;
};

}  // namespace sb::bench
